pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Style

// A choice of actions sliding up from the bottom: an optional title, one button per text of
// `actions` and "Annulla" apart below them. triggered(index) names the chosen action; "Annulla",
// Escape or a click beside the sheet emit cancelled(). Up/Down move between the buttons, Enter
// or Space press the focused one. show(title, actions) sets both and opens it.
Popup {
    id: sheet

    property string title: ""
    property var actions: []
    // An action drawn in red (a deletion), -1 for none.
    property int destructiveIndex: -1
    signal triggered(int index)
    signal cancelled()

    objectName: "actionSheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 16, 420) : 300
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height - 8 : 0
    padding: 0
    background: Item {}

    property bool chosen: false
    function show(title, actions) {
        sheet.title = title
        sheet.actions = actions
        sheet.open()
    }
    function choose(index) {
        sheet.chosen = true
        sheet.close()
        sheet.triggered(index)
    }
    onAboutToShow: sheet.chosen = false
    // Focus to action `index`, or to "Annulla" past the last one.
    function focusAction(index) {
        if (index < buttons.count)
            buttons.itemAt(index).forceActiveFocus()
        else
            cancelButton.forceActiveFocus()
    }
    onOpened: sheet.focusAction(0)
    onClosed: if (!sheet.chosen) sheet.cancelled()

    Column {
        width: parent.width
        spacing: 8

        Rectangle {
            width: parent.width
            height: group.implicitHeight
            radius: 12
            color: "#f2f2f2"
            clip: true
            Column {
                id: group
                width: parent.width
                Label {
                    objectName: "actionSheetTitle"
                    width: parent.width
                    visible: sheet.title !== ""
                    topPadding: 12
                    bottomPadding: 12
                    leftPadding: 12
                    rightPadding: 12
                    text: sheet.title
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    color: "#6d6d72"
                }
                Repeater {
                    id: buttons
                    model: sheet.actions
                    delegate: Button {
                        id: actionButton
                        required property string modelData
                        required property int index
                        objectName: "actionSheetButton" + index
                        width: group.width
                        height: 52
                        text: modelData
                        flat: true
                        font.pixelSize: 18
                        focusPolicy: Qt.StrongFocus
                        background: Rectangle {
                            color: actionButton.down || actionButton.activeFocus ? "#d9d9d9" : "transparent"
                            Rectangle { width: parent.width; height: 1; color: "#d0d0d0" }
                        }
                        contentItem: Label {
                            text: actionButton.text
                            font: actionButton.font
                            color: actionButton.index === sheet.destructiveIndex ? "#ff3b30" : SharedGuiStyle.navigationBarColor
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                        onClicked: sheet.choose(index)
                        Keys.onReturnPressed: sheet.choose(index)
                        Keys.onEnterPressed: sheet.choose(index)
                        Keys.onUpPressed: sheet.focusAction(Math.max(0, index - 1))
                        Keys.onDownPressed: sheet.focusAction(index + 1)
                    }
                }
            }
        }

        Button {
            id: cancelButton
            objectName: "actionSheetCancel"
            width: parent.width
            height: 52
            text: "Annulla"
            font.pixelSize: 18
            font.bold: true
            focusPolicy: Qt.StrongFocus
            background: Rectangle { radius: 12; color: cancelButton.down || cancelButton.activeFocus ? "#d9d9d9" : "white" }
            contentItem: Label {
                text: cancelButton.text
                font: cancelButton.font
                color: SharedGuiStyle.navigationBarColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sheet.close()
            Keys.onReturnPressed: sheet.close()
            Keys.onEnterPressed: sheet.close()
            Keys.onUpPressed: if (buttons.count > 0) sheet.focusAction(buttons.count - 1)
        }
    }
}
