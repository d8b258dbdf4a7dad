import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common

// A row of the profile screens from a view model's row map: title, detail, image (a name of the
// app's images or a file address), disclosure mark, selectable; an empty list's row shows its
// texts centred.
DetailRow {
    id: row
    // The row's map from the view model.
    property var rowData: ({})
    readonly property string imageName: row.rowData.image ?? ""
    readonly property bool centred: row.rowData.centred ?? false

    title: row.centred ? "" : (row.rowData.title ?? "")
    detail: row.centred ? "" : (row.rowData.detail ?? "")
    image: row.imageName === "" ? "" : (row.imageName.startsWith("file:") ? row.imageName : SharedGuiStyle.imageUrl(row.imageName))
    accessory: row.rowData.accessory === "disclosure" ? "disclosure" : "none"
    selectable: row.rowData.selectable ?? false

    Column {
        visible: row.centred
        anchors.centerIn: parent
        width: parent.width - 20
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: row.rowData.title ?? ""
            font.bold: true
            font.pixelSize: 16
            wrapMode: Text.WordWrap
        }
        Label {
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: row.rowData.detail ?? ""
            color: "#6d6d72"
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
    }
}
