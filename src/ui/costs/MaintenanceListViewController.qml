import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The rows, headers and footers of the lists below use this page's ids; qmllint 6.4 accepts that
// only under "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for them.
// qmllint disable unqualified

// One vehicle's costs: new cost, charts, fuel consumption and CSV rows, then the costs newest
// first with their total. "Modifica" shows the delete buttons; Delete removes the current cost.
NavigationPage {
    id: page
    property string licensePlate: ""
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    rightButtonText: controller.editing ? "Fine" : "Modifica"
    onRightButtonClicked: controller.editing = !controller.editing

    MaintenanceListViewModel {
        id: controller
        licensePlate: page.licensePlate
        onOpenPage: (pageUrl, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl(pageUrl), properties)
        }
    }
    onAppeared: {
        controller.viewWillAppear()
        list.forceActiveFocus()
    }

    ListView {
        id: list
        objectName: "costList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onDeletePressed: if (list.currentIndex >= 0) controller.deleteRow(list.currentIndex)
        delegate: CostListRow {
            required property var modelData
            required property int index
            rowData: modelData
            width: ListView.view.width
            rowIndex: modelData.section === 0 ? 0 : index
            editing: controller.editing
            selected: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
            onDeleteClicked: controller.deleteRow(index)
        }
        footer: Rectangle {
            width: list.width
            height: 56
            color: "#efeff4"
            Label {
                objectName: "costTotal"
                anchors { left: parent.left; right: parent.right; margins: 15; verticalCenter: parent.verticalCenter }
                text: controller.totalText
                color: "#4c4c4c"
                font.pixelSize: 15
                font.bold: true
                wrapMode: Text.WordWrap
            }
        }
    }
}
