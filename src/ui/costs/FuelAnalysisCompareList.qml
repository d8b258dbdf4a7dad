import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The rows, headers and footers of the lists below use this page's ids; qmllint 6.4 accepts that
// only under "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for them.
// qmllint disable unqualified

// What to compare the consumption with: the other vehicles, then the reference vehicles.
NavigationPage {
    id: page
    property string licensePlate: ""
    property string comparisonName: ""
    property QtObject delegate: null
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    FuelAnalysisCompareViewModel {
        id: controller
        licensePlate: page.licensePlate
        comparisonName: page.comparisonName
        delegate: page.delegate
        onCloseRequested: if (page.StackView.view) page.StackView.view.pop()
    }
    onAppeared: {
        controller.viewWillAppear()
        list.forceActiveFocus()
    }

    ListView {
        id: list
        objectName: "compareList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.rowModel
        keyNavigationEnabled: true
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
