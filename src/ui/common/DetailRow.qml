import QtQuick
import QtQuick.Controls
import Motorina.Style

// A list row in the shared look. Layouts: "subtitle" (title with the detail below) and "value"
// (title on the left, detail on the right). Optional image on the left; accessory on the right:
// "none", "disclosure" (opens another screen), "checkmark" (the chosen row), "external" (a web
// page). Odd rows take the alternate colour, even rows white; a pressed or focused row is grey.
// Texts wrap up to titleLines / detailLines lines and the row grows with them; a text that is
// still cut shows whole in a tool tip while the pointer or the focus is on the row.
// Click, Enter, Return or Space emit clicked().
ItemDelegate {
    id: row

    property int rowIndex: 0
    property string title: ""
    property string detail: ""
    property string layout: "subtitle"
    property url image: ""
    property int imageSize: 40
    property string accessory: "none"
    // Another mark at the right (an image), in place of `accessory`.
    property url accessoryIcon: ""
    property int minimumHeight: 44
    property int titleLines: 3
    property int detailLines: 3
    property bool titleBold: layout === "subtitle"
    property int titleSize: 16
    property int detailSize: layout === "subtitle" ? 13 : 16
    property color titleColor: "black"
    property color detailColor: layout === "subtitle" ? "#6d6d72" : Qt.rgba(0.22, 0.33, 0.53, 1)
    // false: a row that only shows something (no highlight, no click, out of the Tab chain).
    property bool selectable: true

    readonly property bool hasImage: String(image) !== ""
    readonly property bool textCut: titleLabel.truncated || detailLabel.truncated
    readonly property url accessoryImage: String(accessoryIcon) !== "" ? accessoryIcon
                                        : accessory === "disclosure" ? SharedGuiStyle.cellDisclosure
                                        : accessory === "external" ? SharedGuiStyle.externalWebsiteDisclosure : ""

    implicitWidth: 320
    implicitHeight: Math.max(minimumHeight, texts.implicitHeight + 12, hasImage ? imageSize + 8 : 0)
    padding: 0
    hoverEnabled: true
    focusPolicy: selectable ? Qt.StrongFocus : Qt.NoFocus
    enabled: true

    Keys.onReturnPressed: if (row.selectable) row.clicked()
    Keys.onEnterPressed: if (row.selectable) row.clicked()

    ToolTip.visible: row.textCut && (row.hovered || row.visualFocus)
    ToolTip.text: row.detail !== "" ? row.title + "\n" + row.detail : row.title
    ToolTip.delay: 500

    background: Rectangle {
        color: row.selectable && (row.down || row.visualFocus || row.highlighted) ? "#d9d9d9"
                                                                                   : SharedGuiStyle.rowColor(row.rowIndex)
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 15 }
            height: 1
            color: "#e0e0e0"
        }
    }

    // The parts are children of the row, not its content item: ids in a content item would
    // force it to be built at once.
    contentItem: Item {}
    Item {
        anchors.fill: parent
        Image {
            id: picture
            objectName: "detailRowImage"
            visible: row.hasImage
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            width: row.hasImage ? row.imageSize : 0
            height: row.imageSize
            sourceSize.height: row.imageSize * 2
            source: row.image
            fillMode: Image.PreserveAspectFit
        }

        Item {
            id: texts
            x: row.hasImage ? picture.x + picture.width + 10 : 15
            width: parent.width - x - 10 - (accessoryBox.visible ? accessoryBox.width + 6 : 0)
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: row.layout === "value" ? Math.max(titleLabel.implicitHeight, detailLabel.implicitHeight)
                                                   : (titleLabel.visible ? titleLabel.implicitHeight : 0) + (detailLabel.visible ? detailLabel.implicitHeight + 1 : 0)
            height: implicitHeight

            // In the value layout the detail takes what it needs, up to half the width.
            readonly property real detailWidth: row.layout === "value"
                ? Math.min(Math.ceil(detailMetrics.advanceWidth) + 2, width / 2) : width
            TextMetrics { id: detailMetrics; font: detailLabel.font; text: row.detail }

            Label {
                id: titleLabel
                objectName: "detailRowTitle"
                width: row.layout === "value" ? parent.width - (detailLabel.visible ? parent.detailWidth + 8 : 0) : parent.width
                visible: text !== ""
                text: row.title
                font.bold: row.titleBold
                font.pixelSize: row.titleSize
                color: row.enabled ? row.titleColor : "#8e8e93"
                wrapMode: Text.Wrap
                maximumLineCount: row.titleLines
                elide: Text.ElideRight
            }
            Label {
                id: detailLabel
                objectName: "detailRowDetail"
                x: row.layout === "value" ? parent.width - width : 0
                y: row.layout === "value" || !titleLabel.visible ? 0 : titleLabel.implicitHeight + 1
                width: parent.detailWidth
                visible: text !== ""
                text: row.detail
                font.pixelSize: row.detailSize
                color: row.detailColor
                horizontalAlignment: row.layout === "value" ? Text.AlignRight : Text.AlignLeft
                wrapMode: Text.Wrap
                maximumLineCount: row.detailLines
                elide: Text.ElideRight
            }
        }

        Item {
            id: accessoryBox
            objectName: "detailRowAccessory"
            visible: (row.accessory !== "none" && row.accessory !== "") || String(row.accessoryIcon) !== ""
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            width: 20
            height: 20
            Image {
                anchors.fill: parent
                visible: String(row.accessoryImage) !== ""
                source: row.accessoryImage
                fillMode: Image.PreserveAspectFit
            }
            CheckMark {
                objectName: "detailRowCheckMark"
                anchors.fill: parent
                visible: row.accessory === "checkmark" && String(row.accessoryIcon) === ""
            }
        }
    }
}
