import QtQuick
import QtQuick.Controls
import Motorina.Scanner

// One character position of the plate editor: shows its character in the plate font, framed
// when selected; a tap selects it.
AbstractButton {
    id: button
    property ModifyTargaLayout editor: null
    property int position: 1
    // The kind of character expected here (ModifyTargaLayout.Letter or .Digit).
    readonly property int tag: editor ? editor.getBtnType(position) : 0
    readonly property bool selected: editor !== null && editor.selected === position
    readonly property string character: editor ? (editor.chars[position - 1] || "") : ""

    objectName: "plateChar" + position
    // A size of its own: the text's size follows the button's, not the other way round.
    implicitWidth: 44
    implicitHeight: 56
    text: character
    focusPolicy: Qt.NoFocus
    onClicked: if (editor) editor.pressBtn(position)

    background: Rectangle {
        radius: 4
        color: button.selected ? "#fff4c2" : (button.pressed ? "#eeeeee" : "white")
        border.width: button.selected ? 3 : 1
        border.color: button.selected ? "#cc0000" : "#b0b0b0"
    }
    contentItem: Text {
        text: button.character
        font.family: button.editor ? button.editor.fontFamily : ""
        font.pixelSize: Math.round(button.height * 0.62)
        font.bold: true
        color: "black"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.Fit
        minimumPixelSize: 10
    }
}
