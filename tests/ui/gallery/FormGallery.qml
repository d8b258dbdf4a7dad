import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common

// A small editor: two text cells, a switch cell, a segmented control and a default button.
NavigationPage {
    id: page
    navigationTitle: "Modulo"
    background: Rectangle { color: "#efeff4" }
    defaultButton: saveButton
    property var log: []
    function note(what) { page.log = page.log.concat([what]) }

    Column {
        width: Math.min(parent.width, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 20
        spacing: 0
        SegmentedControl {
            objectName: "filter"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 30, 320)
            segments: ["In corso (3)", "Completate (1)"]
            onActivated: (index) => page.note("segment " + index)
        }
        Item { width: 1; height: 20 }
        EditableTextRow {
            objectName: "nameRow"; width: parent.width; rowIndex: 0
            title: "Nome"; placeholderText: "Nome del veicolo"
            onEdited: (text) => page.note("name " + text)
        }
        EditableTextRow {
            objectName: "kmRow"; width: parent.width; rowIndex: 1
            title: "Chilometraggio"; placeholderText: "km"
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: page.note("km accepted")
        }
        SwitchRow {
            objectName: "fullRow"; width: parent.width; rowIndex: 2
            title: "Serbatoio Pieno"
            onSwitched: (checked) => page.note("full " + checked)
        }
        Item { width: 1; height: 20 }
        Button {
            id: saveButton
            objectName: "saveButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Salva"
            onClicked: page.note("saved")
        }
    }
}
