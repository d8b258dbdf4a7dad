import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common

// A row of the cost screens: the shared row look with its height from the row map, a check mark
// or disclosure mark, greyed when disabled, and in edit mode a delete button for deletable rows.
ListRow {
    id: row

    property var rowData: ({})
    property bool editing: false
    property bool showDisclosure: true
    signal deleteClicked()

    // The first row of a section carries the section's gap (and title) above it.
    readonly property bool startsSection: row.rowData.sectionHeader !== undefined
    readonly property string sectionTitle: row.startsSection ? row.rowData.sectionHeader : ""
    readonly property int headerHeight: row.startsSection ? (row.sectionTitle !== "" ? 36 : 18) : 0
    height: (row.rowData.height !== undefined ? row.rowData.height : 44) + row.headerHeight
    topInset: row.headerHeight
    topPadding: row.headerHeight
    title: row.rowData.title !== undefined ? row.rowData.title : ""
    detail: row.rowData.detail !== undefined ? row.rowData.detail : ""
    image: row.rowData.image !== undefined ? row.rowData.image : ""
    enabled: row.rowData.enabled !== false
    opacity: row.enabled ? 1.0 : 0.4
    accessory: row.rowData.checked === true ? SharedGuiStyle.imageUrl("checkmark.png")
             : (row.showDisclosure && !row.deleteButtonShown ? SharedGuiStyle.cellDisclosure : "")
    readonly property bool deleteButtonShown: row.editing && row.rowData.deletable === true

    GroupedSectionHeader {
        visible: row.startsSection
        width: row.width
        height: row.headerHeight
        text: row.sectionTitle
    }
    Button {
        objectName: "deleteRowButton"
        visible: row.deleteButtonShown
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter; verticalCenterOffset: row.headerHeight / 2 }
        text: "Elimina"
        palette.button: "#d0021b"
        palette.buttonText: "white"
        onClicked: row.deleteClicked()
    }
}
