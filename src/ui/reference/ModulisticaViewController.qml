pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Reference

// Forms tab: the official forms, each opened in the PDF viewer.
NavigationPage {
    id: page
    navigationTitle: controller.title
    background: Rectangle { color: "#efeff4" }

    ModulisticaViewModel {
        id: controller
        onOpenDocument: (path, pageIndex) => viewer.show(path, pageIndex)
        onDismissViewer: viewer.close()
    }

    onAppeared: {
        controller.viewWillAppear()
        list.forceActiveFocus()
    }

    PdfViewer {
        id: viewer
        onClosedByUser: controller.viewerClosed()
    }

    ListView {
        id: list
        objectName: "formList"
        // A readable column on a wide window.
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        anchors.topMargin: 10
        clip: true
        model: controller.rowModel
        // Arrow keys move the current row, Enter opens it.
        focus: true
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        delegate: DetailRow {
            required property var modelData
            required property int index
            width: ListView.view.width
            minimumHeight: controller.rowHeight
            rowIndex: index
            title: modelData.title
            detail: modelData.description
            detailSize: 12
            image: modelData.image
            focusPolicy: Qt.NoFocus
            highlighted: controller.selectedRow === index || (ListView.isCurrentItem && ListView.view.activeFocus)
            onClicked: controller.selectRow(index)
        }
    }
}
