import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Portal

// One inspection centre: its fields, then the map and call rows.
NavigationPage {
    id: page
    property alias userName: controller.userName
    property alias centreIndex: controller.centreIndex
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    background: Rectangle { color: "#efeff4" }

    AlertDialog { id: alert }

    AssistanceCenterDetailsViewModel {
        id: controller
        onAlert: (title, message) => alert.show(title, message)
    }

    onAppeared: if (Overlay.overlay && Overlay.overlay.children.length === 0) list.forceActiveFocus()

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "fieldList"
        anchors.fill: parent
        clip: true
        model: controller.rowModel

        header: Item { width: list.width; height: 20 }

        delegate: PortalRow {
            required property var modelData
            required property int index
            objectName: "fieldRow" + index
            width: ListView.view.width
            minimumHeight: 50
            rowIndex: index
            rowData: modelData
        }

        footer: Column {
            width: list.width
            Item { width: parent.width; height: 20 }
            Repeater {
                model: controller.actionModel
                delegate: PortalRow {
                    required property var modelData
                    required property int index
                    objectName: "actionRow" + index
                    width: list.width
                    minimumHeight: 50
                    rowIndex: index
                    rowData: modelData
                    onClicked: controller.selectAction(index)
                }
            }
            Item { width: parent.width; height: 20 }
        }
    }
    // qmllint enable unqualified
}
