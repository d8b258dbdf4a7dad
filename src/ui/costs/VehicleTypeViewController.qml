import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The rows, headers and footers of the lists below use this page's ids; qmllint 6.4 accepts that
// only under "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for them.
// qmllint disable unqualified

// The vehicle category picker: one row per category, a check mark on the current one.
NavigationPage {
    id: page
    property int selectedVehicleTypeId: -1
    property QtObject delegate: null
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    VehicleTypeViewModel {
        id: controller
        selectedId: page.selectedVehicleTypeId
        delegate: page.delegate
        onCloseRequested: if (page.StackView.view) page.StackView.view.pop()
    }
    onAppeared: list.forceActiveFocus()

    ListView {
        id: list
        objectName: "vehicleTypeList"
        anchors.fill: parent
        model: controller.rowModel
        keyNavigationEnabled: true
        header: GroupedSectionHeader { width: list.width }
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        delegate: CostListRow {
            required property var modelData
            required property int index
            rowData: modelData
            width: ListView.view.width
            rowIndex: index
            showDisclosure: false
            selected: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
        }
    }
}
