pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls

// The on-screen keyboard of the plate editor: digits, then the letters; a key press tells its
// character (the cancel key, shown on request, tells "_CANC"). Keys never take the focus.
Rectangle {
    id: keyboard
    property bool showCanc: false
    signal kbButtonPressed(string key)

    readonly property var rows: ["1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"]
    readonly property real keyWidth: Math.min(56, (width - 8 - 9 * 4) / 10)
    readonly property real keyHeight: 46

    color: "#d1d5db"
    implicitHeight: column.implicitHeight + 12

    function showKeyboardCanc(show) { keyboard.showCanc = show }

    Column {
        id: column
        anchors { top: parent.top; topMargin: 6; horizontalCenter: parent.horizontalCenter }
        spacing: 6
        Repeater {
            model: keyboard.rows
            Row {
                id: keyRow
                required property string modelData
                required property int index
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Repeater {
                    model: keyRow.modelData.split("")
                    KeyButton {
                        required property string modelData
                        key: modelData
                    }
                }
                // The cancel key closes the last row.
                KeyButton {
                    visible: keyRow.index === keyboard.rows.length - 1 && keyboard.showCanc
                    key: "_CANC"
                    label: "⌫"
                    width: keyboard.keyWidth * 1.5
                }
            }
        }
    }

    component KeyButton: AbstractButton {
        id: keyButton
        property string key: ""
        property string label: key
        objectName: "key_" + key
        width: keyboard.keyWidth
        height: keyboard.keyHeight
        focusPolicy: Qt.NoFocus
        onClicked: keyboard.kbButtonPressed(keyButton.key)
        background: Rectangle {
            radius: 5
            color: keyButton.pressed ? "#a0a4ab" : "white"
            border.color: "#9ca3af"
        }
        contentItem: Text {
            text: keyButton.label
            font.pixelSize: 20
            color: "black"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
