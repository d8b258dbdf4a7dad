import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Portal

// The vehicles registered to the licence holder, with the mail button.
NavigationPage {
    id: page
    property alias userName: controller.userName
    navigationTitle: controller.title
    rightButtonIcon: SharedGuiStyle.imageUrl("Reader-Email_white.png")
    onRightButtonClicked: controller.mailList()

    AlertDialog { id: alert }

    VehiclesListViewModel {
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

    // The rows use this page's ids (see the other list pages).
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "recordList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: controller.selectRow(list.currentIndex)

        delegate: PortalRow {
            id: vehicleRow
            required property var modelData
            required property int index
            objectName: "recordRow" + index
            width: ListView.view.width
            minimumHeight: controller.rowHeight
            rowIndex: index
            rowData: modelData
            titleSize: 18
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: if (modelData.selectable) controller.selectRow(index)
            imageSize: 56
            // A photo of the cost log: framed by a thin grey border.
            Rectangle {
                visible: vehicleRow.modelData.photo ?? false
                x: 9
                y: Math.round((vehicleRow.height - 58) / 2)
                width: 58
                height: 58
                color: "transparent"
                border.color: "grey"
                border.width: 1
            }
        }
    }
    // qmllint enable unqualified
}
