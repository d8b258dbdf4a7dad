pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Scanner

// The vehicle colours, each with its swatch; the chosen one carries the check mark. Choosing a
// row tells the caller (its changeSelectedColor) and closes the list.
NavigationPage {
    id: page
    property string selectedName: ""
    // The screen that asked, when it offers changeSelectedColor(name).
    property QtObject caller: null
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    background: Rectangle { color: "#efeff4" }

    ColorPickerModel {
        id: controller
        selectedName: page.selectedName
        onColorPicked: (name) => {
            if (page.caller && typeof page.caller.changeSelectedColor === "function")
                page.caller.changeSelectedColor(name)
        }
        onClose: if (page.StackView.view && page.StackView.view.currentItem === page) page.StackView.view.pop()
    }

    onAppeared: {
        controller.viewWillAppear()
        list.currentIndex = Math.max(0, controller.checkedIndex)
        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        list.forceActiveFocus()
    }

    ListView {
        id: list
        objectName: "colorList"
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        topMargin: 20
        bottomMargin: 20
        clip: true
        model: controller.rowModel
        focus: true
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onSpacePressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        delegate: DetailRow {
            id: colorRow
            required property var modelData
            required property int index
            objectName: "color_" + modelData.title
            width: ListView.view.width
            rowIndex: index
            minimumHeight: controller.rowHeight
            title: modelData.title
            titleBold: false
            accessory: modelData.checked ? "checkmark" : "none"
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            focusPolicy: Qt.NoFocus
            onClicked: controller.selectRow(index)
            Rectangle {
                objectName: "colorSwatch"
                anchors { right: parent.right; rightMargin: 50; verticalCenter: parent.verticalCenter }
                width: 30
                height: 30
                color: colorRow.modelData.color
                border.width: 1
                border.color: "black"
            }
        }
    }
}
