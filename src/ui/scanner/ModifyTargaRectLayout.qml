pragma ComponentBehavior: Bound

import QtQuick
import Motorina.Scanner

// The plate editor for a one-row plate: seven positions in a row (AA 000 AA).
PlateEditorFrame {
    id: layout
    plateHeight: 70
    Row {
        anchors.fill: parent
        spacing: 3
        Repeater {
            model: 7
            PlateCharButton {
                required property int index
                editor: layout.editor
                position: index + 1
                width: (parent.width - 6 * 3) / 7
                height: parent.height
            }
        }
    }
}
