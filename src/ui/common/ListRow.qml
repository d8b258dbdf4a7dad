import QtQuick
import QtQuick.Controls
import Motorina.Style

// A list row in the shared look: alternating background, optional image on the left, a title with
// a detail line below ("subtitle" layout) and a mark on the right (disclosure, external site...).
ItemDelegate {
    id: row

    property int rowIndex: 0
    property string title: ""
    property string detail: ""
    property url image: ""
    property url accessory: ""
    property bool titleBold: true
    property int titleSize: 16
    property int detailSize: 13
    property int detailLines: 1
    property bool selectable: true
    property bool selected: false
    readonly property bool hasImage: String(row.image) !== ""
    readonly property bool hasAccessory: String(row.accessory) !== ""

    height: 44
    hoverEnabled: false
    enabled: true
    padding: 0

    background: Rectangle {
        color: (row.selectable && (row.pressed || row.selected)) ? "#d9d9d9" : SharedGuiStyle.rowColor(row.rowIndex)
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
            height: 1
            color: "#e0e0e0"
        }
    }

    contentItem: Item {
        // No ids in here: the content item is built on demand, ids would force it at once.
        Image {
            visible: row.hasImage
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            width: row.hasImage ? 40 : 0
            height: 40
            source: row.image
            fillMode: Image.PreserveAspectFit
        }
        Column {
            // Between the image (10 from the edge, then 10) and the mark (6, then 10 from the edge).
            x: 10 + (row.hasImage ? 40 : 0) + 10
            width: parent.width - x - 6 - (row.hasAccessory ? 20 : 0) - 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Label {
                width: parent.width
                visible: text !== ""
                text: row.title
                font.bold: row.titleBold
                font.pixelSize: row.titleSize
                color: "black"
                elide: Text.ElideRight
            }
            Label {
                width: parent.width
                visible: text !== ""
                text: row.detail
                font.pixelSize: row.detailSize
                color: "#6d6d72"
                wrapMode: Text.WordWrap
                maximumLineCount: row.detailLines
                elide: Text.ElideRight
            }
        }
        Image {
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: row.hasAccessory ? 20 : 0
            height: 20
            source: row.accessory
            fillMode: Image.PreserveAspectFit
        }
    }
}
