import QtQuick
import QtQuick.Controls

// One paragraph of an article: paragraph and case, points (ordinary and new licence holders),
// date in force and the description.
Item {
    id: cell
    property var row: ({})

    width: 300
    height: row.rowHeight !== undefined ? row.rowHeight : 100
    readonly property string family: row.fontFamily || ""

    // The inline components get the font family from the cell that places them.
    component Caption: Label {
        id: caption
        property string family
        font.family: caption.family; font.pixelSize: 12; color: "black"; verticalAlignment: Text.AlignVCenter
    }
    // A value keeps its size and takes the width it needs ("9-bis" needs more than 20 points).
    component Value: Label {
        id: value
        property string family
        property real minimumWidth: 20
        width: Math.max(value.minimumWidth, value.implicitWidth)
        font.family: value.family; font.pixelSize: 12; font.bold: true; color: "black"
        verticalAlignment: Text.AlignVCenter
    }
    component Points: Item {
        id: points
        property string text
        property color colour
        property int size
        property string family
        Label {  // black shadow, 1 point right and down
            x: 1; y: 1; width: parent.width; height: parent.height
            text: points.text; color: "black"; font.family: points.family; font.pixelSize: points.size; font.bold: true
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
        Label {
            width: parent.width; height: parent.height
            text: points.text; color: points.colour; font.family: points.family; font.pixelSize: points.size; font.bold: true
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
    }

    Caption { x: 15; y: 10; width: 50; height: 20; family: cell.family; text: "Comma:" }
    Value {
        id: paragraphValue
        objectName: "paragraphValue"
        x: 65; y: 10; height: 20; minimumWidth: 20
        family: cell.family; text: cell.row.paragraph || ""
    }
    Caption { x: paragraphValue.x + paragraphValue.width + 11; y: 10; width: 45; height: 20; family: cell.family; text: "Ipotesi:" }
    Value {
        x: paragraphValue.x + paragraphValue.width + 56; y: 10; height: 20; minimumWidth: 25
        family: cell.family; text: cell.row.hypothesis || ""
    }
    Points {
        objectName: "points"
        x: 176; y: 13; width: 55; height: 34; size: 34
        family: cell.family
        text: cell.row.pointsText || ""
        colour: cell.row.pointsColor || "black"
    }
    Points {
        objectName: "newLicensePoints"
        x: 236; y: 8; width: 55; height: 34; size: 20
        family: cell.family
        text: cell.row.newLicensePointsText || ""
        colour: cell.row.newLicensePointsColor || "black"
    }
    Label {
        x: 236; y: 21; width: 60; height: 34
        text: "(Neo patentati)"
        font.family: cell.family
        font.pixelSize: 8
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    Caption { x: 15; y: 35; width: 100; height: 20; family: cell.family; text: "In vigore:" }
    Label {
        x: 67; y: 38; width: 120
        height: cell.row.dateHeight || 15
        text: cell.row.dateText || ""
        font.family: cell.family
        font.pixelSize: 12
        font.bold: true
        wrapMode: Text.WordWrap
    }
    Label {
        x: 15; y: 83; width: 270
        height: cell.row.descriptionHeight || 0
        text: cell.row.description || ""
        font.family: cell.family
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
}
