import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The rows, headers and footers of the lists below use this page's ids; qmllint 6.4 accepts that
// only under "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for them.
// qmllint disable unqualified

// Costs tab: add a vehicle, then the cost-log vehicles; a vehicle opens its costs, its "i" button
// its editor. "Modifica" shows the delete buttons; Delete removes the current row too.
NavigationPage {
    id: page
    navigationTitle: controller.title
    leftButtonText: controller.editing ? "Fine" : "Modifica"
    onLeftButtonClicked: controller.editing = !controller.editing

    MaintenanceVehiclesViewModel {
        id: controller
        onOpenPage: (pageUrl, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl(pageUrl), properties)
        }
        onAlert: (title, message) => alert.show(title, message)
    }

    onAppeared: {
        controller.viewWillAppear()
        list.forceActiveFocus()
    }

    AlertDialog { id: alert }

    ListView {
        id: list
        objectName: "vehicleList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onDeletePressed: if (list.currentIndex > 0) controller.deleteRow(list.currentIndex)
        delegate: CostListRow {
            id: vehicleRow
            required property var modelData
            required property int index
            rowData: modelData
            width: ListView.view.width
            rowIndex: index
            editing: controller.editing
            showDisclosure: index === 0
            selected: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
            onDeleteClicked: controller.deleteRow(index)
            ToolButton {
                objectName: "vehicleDetailButton"
                visible: vehicleRow.index > 0 && !vehicleRow.deleteButtonShown
                anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter; verticalCenterOffset: vehicleRow.headerHeight / 2 }
                width: 36
                height: 36
                contentItem: Label {
                    text: "i"
                    font.bold: true
                    font.pixelSize: 16
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle { radius: 13; implicitWidth: 26; implicitHeight: 26; color: "#2a6fdb" }
                onClicked: controller.editRow(vehicleRow.index)
            }
        }
    }
}
