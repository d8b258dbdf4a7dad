import QtQuick
import QtQuick.Controls
import Motorina.Style

// One of the maker's apps: icon, name, description and the free badge.
ItemDelegate {
    id: cell
    property var app: ({})
    property int rowIndex: 0

    height: 75
    padding: 0
    background: Rectangle { color: cell.pressed ? "#d9d9d9" : SharedGuiStyle.rowColor(cell.rowIndex) }

    contentItem: Item {
        Image {
            x: 10; y: 8; width: 57; height: 57
            source: cell.app.icon || ""
            fillMode: Image.PreserveAspectFit
        }
        Label {
            // The name takes the row's width up to the badge (no longer cut at phone width).
            x: 79; y: 0; width: parent.width - 79 - 40; height: 30
            text: cell.app.title || ""
            font.bold: true
            font.pixelSize: 16
            color: "black"
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        Label {
            x: 79; y: 17; width: parent.width - 79 - 20; height: 60
            text: cell.app.subtitle || ""
            font.pixelSize: 12
            color: "grey"
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Image {
            x: parent.width - 35; y: 0; width: 25; height: 25
            visible: cell.app.isFree === true
            source: SharedGuiStyle.imageUrl("free_icon.png")
        }
    }
}
