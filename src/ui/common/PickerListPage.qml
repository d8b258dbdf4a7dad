pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common

// A screen that chooses one entry of a list: the chosen row carries the check mark. `entries`
// holds texts or maps {title, detail, image}; `checkedIndex` the row marked at the start (-1 for
// none). Choosing a row (click, or arrows and Enter) moves the mark, emits picked(index) and goes
// back; with `toggles` set, choosing the marked row takes the mark off and emits picked(-1).
NavigationPage {
    id: page

    property var entries: []
    property int checkedIndex: -1
    property bool toggles: false
    property bool closesOnPick: true
    property int rowHeight: 50
    signal picked(int index)

    objectName: "pickerListPage"
    background: Rectangle { color: "#efeff4" }

    function entryAt(i) {
        const e = page.entries[i]
        return typeof e === "object" && e !== null ? e : { "title": String(e) }
    }
    function pick(i) {
        page.checkedIndex = (page.toggles && i === page.checkedIndex) ? -1 : i
        page.picked(page.checkedIndex)
        if (page.closesOnPick && page.StackView.view && page.StackView.view.currentItem === page)
            page.StackView.view.pop()
    }

    onAppeared: {
        list.currentIndex = Math.max(0, page.checkedIndex)
        list.forceActiveFocus()
    }

    ListView {
        id: list
        objectName: "pickerList"
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        clip: true
        model: page.entries.length
        keyNavigationEnabled: true
        topMargin: 20
        Keys.onReturnPressed: if (list.currentIndex >= 0) page.pick(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) page.pick(list.currentIndex)
        Keys.onSpacePressed: if (list.currentIndex >= 0) page.pick(list.currentIndex)

        delegate: DetailRow {
            required property int index
            readonly property var entry: page.entryAt(index)
            objectName: "pickerRow" + index
            width: ListView.view.width
            rowIndex: index
            minimumHeight: page.rowHeight
            title: entry.title || ""
            detail: entry.detail || ""
            image: entry.image || ""
            titleBold: false
            accessory: index === page.checkedIndex ? "checkmark" : "none"
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus
            focusPolicy: Qt.NoFocus
            onClicked: page.pick(index)
        }
    }
}
