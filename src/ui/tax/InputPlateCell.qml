import QtQuick
import QtQuick.Controls

// The plate cell of a new lookup: a centred field whose letters turn upper case as they are
// typed. `fixed` shows a given plate that cannot be changed. Return ends typing.
Rectangle {
    id: cell

    property string plate: ""
    property bool fixed: false
    // Each edit of the field, as typed; the owner answers by setting `plate`.
    signal edited(string text)
    signal returnPressed()
    readonly property alias field: plateText

    implicitHeight: 50
    color: "white"
    radius: 8

    TextField {
        id: plateText
        objectName: "plateText"
        anchors { left: parent.left; right: parent.right; leftMargin: 10; rightMargin: 10; verticalCenter: parent.verticalCenter }
        height: 30
        text: cell.plate
        readOnly: cell.fixed
        activeFocusOnTab: !cell.fixed
        placeholderText: "Targa del veicolo"
        font.pixelSize: 20
        color: "black"
        horizontalAlignment: TextInput.AlignHCenter
        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
        background: Item {}
        onTextEdited: {
            const position = cursorPosition
            cell.edited(text)
            cursorPosition = Math.min(position, text.length)
        }
        Keys.onReturnPressed: { plateText.focus = false; cell.returnPressed() }
        Keys.onEnterPressed: { plateText.focus = false; cell.returnPressed() }
    }
    // The clear button while typing.
    ToolButton {
        objectName: "clearPlateButton"
        visible: plateText.activeFocus && plateText.text !== "" && !cell.fixed
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: "✕"
        focusPolicy: Qt.NoFocus
        background: Item {}
        onClicked: cell.edited("")
    }
}
