import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Portal

// A profile's overview: points, holder, the three record lists and the last update.
NavigationPage {
    id: page
    property alias userName: controller.userName
    navigationTitle: controller.title
    rightButtonText: controller.refreshButtonText
    rightButtonEnabled: !controller.loading
    onRightButtonClicked: controller.refresh()
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }

    UserDetailsMainViewModel {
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
    // Going back cancels the update; a screen pushed on top lets it go on.
    StackView.onRemoved: controller.viewRemoved()

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "overviewList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: controller.selectRow(list.currentIndex)

        header: Column {
            width: list.width
            Item { width: parent.width; height: 20 }
            DriverLicensePointsCell {
                objectName: "pointsCell"
                width: parent.width
                rowIndex: 0
                caption: controller.pointsCaption
                points: controller.pointsText
            }
        }

        delegate: PortalRow {
            required property var modelData
            required property int index
            objectName: "overviewRow" + (index + 1)
            width: ListView.view.width
            minimumHeight: index === 0 ? 80 : 50
            rowIndex: index + 1
            rowData: modelData
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
        }

        footer: Item {
            width: list.width
            height: footerLabel.implicitHeight + 30
            BusyIndicator {
                anchors { left: parent.left; leftMargin: 12; top: parent.top; topMargin: 12 }
                width: 24
                height: 24
                running: controller.loading
                visible: controller.loading
            }
            Label {
                id: footerLabel
                objectName: "footerLabel"
                x: 44
                y: 12
                width: parent.width - 88
                text: controller.footerText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                color: "#4c4c4c"
            }
        }
    }
    // qmllint enable unqualified
}
