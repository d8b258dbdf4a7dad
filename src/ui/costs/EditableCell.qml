import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Costs

// A form row with a caption and a one-line field on the right. With numberOnly, a key that would
// make the text something other than a decimal number (Italian comma) is refused. A field
// holding "0" is emptied when editing starts; the end of editing reports the text.
Rectangle {
    id: cell

    property string caption: ""
    property string text: ""
    property string placeholder: ""
    property bool numberOnly: false
    property int cellIndex: 0
    property int rowIndex: 0
    property alias field: input
    property alias fieldObjectName: input.objectName
    signal editingEnded(int cellIndex, string text)

    height: 42
    color: SharedGuiStyle.rowColor(cell.rowIndex)
    opacity: cell.enabled ? 1.0 : 0.5

    Label {
        id: captionLabel
        anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
        text: cell.caption
        font.bold: true
        font.pixelSize: 16
    }
    TextField {
        id: input
        anchors { left: captionLabel.right; leftMargin: 12; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        horizontalAlignment: TextInput.AlignRight
        text: cell.text
        placeholderText: cell.placeholder
        font.pixelSize: 18
        color: "#385487"
        inputMethodHints: cell.numberOnly ? (Qt.ImhFormattedNumbersOnly | Qt.ImhNoPredictiveText) : Qt.ImhNoPredictiveText
        validator: cell.numberOnly ? numberValidator : null
        selectByMouse: true
        background: Rectangle { color: input.activeFocus ? "#ffffff" : "transparent"; border.color: input.activeFocus ? "#c0c0c0" : "transparent"; radius: 4 }
        onActiveFocusChanged: if (activeFocus && text === "0") text = ""
        onEditingFinished: cell.editingEnded(cell.cellIndex, input.text)
    }
    NumberOnlyValidator { id: numberValidator }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
        height: 1
        color: "#e0e0e0"
    }
}
