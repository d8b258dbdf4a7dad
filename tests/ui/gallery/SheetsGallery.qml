import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common

// Buttons that open an action sheet, a date sheet, a question and a picker list; an empty list
// under a busy overlay.
NavigationPage {
    id: page
    navigationTitle: "Fogli"
    background: Rectangle { color: "#efeff4" }
    property var log: []
    function note(what) { page.log = page.log.concat([what]) }
    property bool busy: false
    property real progress: -1

    ActionSheet {
        id: sheet
        destructiveIndex: 1
        onTriggered: (index) => page.note("action " + index)
        onCancelled: page.note("cancelled")
    }
    DatePickerSheet {
        id: datePicker
        objectName: "datePicker"
        title: "Data"
        minimumDate: new Date(2020, 0, 10)
        onAccepted: (date) => page.note("date " + Qt.formatDate(date, "yyyy-MM-dd"))
        onChanged: (date) => page.note("changed " + Qt.formatDate(date, "yyyy-MM-dd"))
    }
    AlertDialog {
        id: question
        cancelText: "Annulla"
        onAccepted: page.note("alert ok")
        onRejected: page.note("alert cancel")
    }

    Column {
        id: buttons
        width: Math.min(parent.width, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 10
        DetailRow {
            objectName: "openSheet"; width: parent.width; rowIndex: 0; title: "Fotografia"; accessory: "disclosure"
            onClicked: sheet.show("Fotografia", ["Scatta una foto", "Elimina la foto", "Usa una foto esistente"])
        }
        DetailRow {
            objectName: "openDate"; width: parent.width; rowIndex: 1; title: "Data"; layout: "value"
            detail: "31/01/2026"; accessory: "disclosure"
            onClicked: datePicker.open(new Date(2026, 0, 31))
        }
        DetailRow {
            objectName: "openQuestion"; width: parent.width; rowIndex: 2; title: "Elimina"
            onClicked: question.show("Elimina", "Eliminare la scadenza?")
        }
        DetailRow {
            objectName: "openPicker"; width: parent.width; rowIndex: 3; title: "Categoria"; accessory: "disclosure"
            onClicked: page.StackView.view.push("qrc:/qml/ui/common/PickerListPage.qml", {
                "navigationTitle": "Categoria", "entries": ["Autoveicolo", "Motoveicolo", "Rimorchio"],
                "checkedIndex": 0, "toggles": true })
        }
    }
    Connections {
        target: page.StackView.view
        function onCurrentItemChanged() {
            const top = page.StackView.view.currentItem
            if (top !== page && top.picked)
                top.picked.connect((index) => page.note("picked " + index))
        }
    }

    Item {
        anchors { top: buttons.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        Button {
            objectName: "underButton"
            anchors.centerIn: parent
            text: "Sotto"
            onClicked: page.note("under")
        }
        EmptyState {
            anchors.fill: parent
            anchors.topMargin: 60
            shown: true
            text: "Nessuna scadenza"
            detail: "Le scadenze compaiono qui quando i dati del profilo sono aggiornati."
        }
    }
    BusyOverlay {
        objectName: "busyOverlay"
        anchors.fill: parent
        running: page.busy
        text: "Download informazioni in corso: 1/6 - Connessione stabilita..."
        progress: page.progress
    }
}
