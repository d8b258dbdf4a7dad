import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Portal

// The points history of the licence, with the mail button.
NavigationPage {
    id: page
    property alias userName: controller.userName
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    rightButtonIcon: SharedGuiStyle.imageUrl("Reader-Email_white.png")
    onRightButtonClicked: controller.mailList()
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }

    DriverLicensePointsHistoryViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
        onOpenPage: (url, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(url, properties)
        }
    }

    onAppeared: {
        controller.viewWillAppear()
        // An alert already open over the window keeps the keyboard.
        if (Overlay.overlay && Overlay.overlay.children.length === 0)
            list.forceActiveFocus()
    }

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "recordList"
        anchors.fill: parent
        clip: true
        model: controller.rowModel
        keyNavigationEnabled: true

        header: SectionHeader {
            width: list.width
            text: controller.sectionHeader
        }

        delegate: DriverLicenseHistoryCell {
            required property var modelData
            required property int index
            objectName: "recordRow" + index
            width: ListView.view.width
            height: controller.rowHeight
            rowIndex: index
            description: modelData.description
            cause: modelData.cause
            date: modelData.date
            points: modelData.points
            pointsColour: modelData.pointsColour
        }
    }
    // qmllint enable unqualified
}
