pragma ComponentBehavior: Bound

import QtQuick
import Motorina.Scanner

// The plate editor for a two-row plate: two positions above (AA), five below (00000), all as wide
// as five fit inside the plate.
PlateEditorFrame {
    id: layout
    plateHeight: 130
    Column {
        id: rows
        anchors.fill: parent
        spacing: 4
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: (parent.height - 4) / 2
            spacing: 3
            Repeater {
                model: 2
                PlateCharButton {
                    required property int index
                    editor: layout.editor
                    position: index + 1
                    width: (rows.width - 4 * 3) / 5 // five to a row, inside the plate
                    height: parent.height
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: (parent.height - 4) / 2
            spacing: 3
            Repeater {
                model: 5
                PlateCharButton {
                    required property int index
                    editor: layout.editor
                    position: index + 3
                    width: (rows.width - 4 * 3) / 5 // five to a row, inside the plate
                    height: parent.height
                }
            }
        }
    }
}
