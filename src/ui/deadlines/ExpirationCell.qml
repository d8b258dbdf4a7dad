import QtQuick
import QtQuick.Controls
import Motorina.Style

// A deadline: the band of its urgency class across the upper part with the action over it, the
// description below, the tip of automatic deadlines at the bottom, the disclosure on the right.
ItemDelegate {
    id: cell

    // ExpirationCell data: description, action, tip, band, setByUser, ...
    property var cellData: ({})
    property int rowIndex: 0
    property bool showsDisclosure: true
    property bool alwaysShowsTipLabel: false
    property bool editing: false
    property bool selected: false
    readonly property bool tipVisible: (cell.editing || cell.alwaysShowsTipLabel) && (cell.cellData.tip || "") !== ""

    height: 130
    padding: 0
    hoverEnabled: false

    background: Rectangle {
        color: cell.selected || cell.pressed ? "#d9d9d9" : SharedGuiStyle.rowColor(cell.rowIndex)
        Image {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: height
            source: SharedGuiStyle.imageUrl("clock_bg.png")
            fillMode: Image.PreserveAspectFit
            opacity: 0.35
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: "#d0d0d0"
        }
    }

    contentItem: Item {
        Image {
            objectName: "expirationBand"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: Math.round(parent.height * 0.35)
            source: cell.cellData.band ? SharedGuiStyle.imageUrl(cell.cellData.band) : ""
            fillMode: Image.Stretch
            Label {
                objectName: "expirationAction"
                anchors { fill: parent; leftMargin: 10; rightMargin: 34 }
                verticalAlignment: Text.AlignVCenter
                text: cell.cellData.action || ""
                color: "white"
                style: Text.Raised
                styleColor: "black"
                font.bold: true
                font.pixelSize: 13
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Label {
            objectName: "expirationDescription"
            x: 10
            y: Math.round(parent.height * 0.35) + 6
            width: parent.width - 10 - 34
            height: parent.height - y - (cell.tipVisible ? 18 : 4)
            text: cell.cellData.description || ""
            color: "black"
            font.pixelSize: 15
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Label {
            objectName: "expirationTip"
            visible: cell.tipVisible
            anchors { left: parent.left; leftMargin: 10; bottom: parent.bottom; bottomMargin: 4 }
            text: cell.cellData.tip || ""
            color: "#cc0000"
            font.bold: true
            font.pixelSize: 11
        }
        Image {
            visible: cell.showsDisclosure
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: 20; height: 20
            source: SharedGuiStyle.cellDisclosure
            fillMode: Image.PreserveAspectFit
        }
    }
}
