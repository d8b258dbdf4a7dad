import QtQuick
import QtQuick.Controls
import Motorina.Style

// A form row with a caption and a multi-line text; Enter ends editing instead of adding a line,
// and the end of editing reports the text.
Rectangle {
    id: cell

    property string caption: ""
    property string text: ""
    property int cellIndex: 0
    property int rowIndex: 0
    property alias field: area
    property alias fieldObjectName: area.objectName
    signal editingEnded(int cellIndex, string text)

    height: 90
    color: SharedGuiStyle.rowColor(cell.rowIndex)

    Label {
        x: 15
        y: 10
        width: 90
        text: cell.caption
        font.bold: true
        font.pixelSize: 16
    }
    TextArea {
        id: area
        anchors { left: parent.left; leftMargin: 105; right: parent.right; rightMargin: 12; top: parent.top; topMargin: 2; bottom: parent.bottom; bottomMargin: 8 }
        text: cell.text
        font.pixelSize: 16
        wrapMode: TextEdit.Wrap
        background: Rectangle { color: area.activeFocus ? "#ffffff" : "transparent"; border.color: area.activeFocus ? "#c0c0c0" : "transparent"; radius: 4 }
        Keys.onReturnPressed: area.focus = false
        Keys.onEnterPressed: area.focus = false
        onActiveFocusChanged: if (!activeFocus) cell.editingEnded(cell.cellIndex, area.text)
    }
}
