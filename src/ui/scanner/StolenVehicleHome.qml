pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Scanner

// Stolen-vehicle tab: the live scanner, the plate search and the chassis search.
NavigationPage {
    id: page
    navigationTitle: controller.title
    background: Rectangle { color: "#efeff4" }

    StolenVehicleHomeModel {
        id: controller
        onOpenPage: (url, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(url, properties)
        }
    }

    onAppeared: {
        controller.viewWillAppear()
        list.forceActiveFocus()
    }

    ListView {
        id: list
        objectName: "homeList"
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        anchors.topMargin: 20
        spacing: 20
        clip: true
        model: controller.rowModel
        focus: true
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        delegate: DetailRow {
            required property var modelData
            required property int index
            objectName: modelData.name
            width: ListView.view.width
            minimumHeight: controller.rowHeight
            rowIndex: 0
            title: modelData.title
            detail: modelData.detail
            image: modelData.image
            imageSize: 60
            accessory: "disclosure"
            focusPolicy: Qt.NoFocus
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectRow(index)
        }
    }
}
