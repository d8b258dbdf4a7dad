import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The rows, headers and footers of the lists below use this page's ids; qmllint 6.4 accepts that
// only under "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for them.
// qmllint disable unqualified

// The charts of a vehicle's costs: by category and by month.
NavigationPage {
    id: page
    property string licensePlate: ""
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    GraphListViewModel {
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
        objectName: "graphList"
        anchors.fill: parent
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
            rowIndex: 0
            detailSize: 14
            selected: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
        }
    }
}
