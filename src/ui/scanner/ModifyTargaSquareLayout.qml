pragma ComponentBehavior: Bound

import QtQuick
import Motorina.Scanner

// The plate editor for a two-row plate: two positions above (AA), five below (00000).
PlateEditorFrame {
    id: layout
    plateHeight: 130
    Column {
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
                    width: (layout.width - 72) / 5.5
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
                    width: (layout.width - 72) / 5.5
                    height: parent.height
                }
            }
        }
    }
}
