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
        Image {
            id: leftImage
            visible: row.image.toString() !== ""
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            width: visible ? 40 : 0
            height: 40
            source: row.image
            fillMode: Image.PreserveAspectFit
        }
        Column {
            anchors {
                left: leftImage.right; leftMargin: 10
                right: mark.left; rightMargin: 6
                verticalCenter: parent.verticalCenter
            }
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
            id: mark
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: row.accessory.toString() !== "" ? 20 : 0
            height: 20
            source: row.accessory
            fillMode: Image.PreserveAspectFit
        }
    }
}
