import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Portal

// One vehicle: links to its tax record and cost log, then its fields.
NavigationPage {
    id: page
    property alias userName: controller.userName
    property alias vehicleIndex: controller.vehicleIndex
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }

    VehicleDetailsViewModel {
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
    onShownToUserChanged: if (!page.shownToUser) controller.viewWillDisappear()

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "fieldList"
        anchors.fill: parent
        clip: true
        model: controller.rowModel

        header: Column {
            width: list.width
            Item { width: parent.width; height: 20 }
            Repeater {
                model: controller.linkModel
                delegate: PortalRow {
                    required property var modelData
                    required property int index
                    objectName: "linkRow" + index
                    width: list.width
                    minimumHeight: 60
                    rowIndex: index
                    rowData: modelData
                    onClicked: controller.selectLink(index)
                }
            }
            Item { width: parent.width; height: 20 }
        }

        delegate: PortalRow {
            required property var modelData
            required property int index
            objectName: "fieldRow" + index
            width: ListView.view.width
            minimumHeight: 50
            rowIndex: index
            rowData: modelData
        }
    }
    // qmllint enable unqualified
}
