import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common

// Section texts and rows of every kind, in a grouped list.
NavigationPage {
    id: page
    navigationTitle: "Righe"
    background: Rectangle { color: "#efeff4" }
    property var log: []
    function note(what) { page.log = page.log.concat([what]) }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: Math.min(parent.width, 720)
            anchors.horizontalCenter: parent.horizontalCenter
            SectionHeader { objectName: "groupedHeader"; width: parent.width; text: "Dettagli Veicolo" }
            DetailRow {
                objectName: "valueRow"; width: parent.width; rowIndex: 0
                layout: "value"; title: "Targa"; detail: "AB123CD"
                onClicked: page.note("valueRow")
            }
            DetailRow {
                objectName: "subtitleRow"; width: parent.width; rowIndex: 1
                title: "Revisione periodica del veicolo presso un centro autorizzato della provincia"
                detail: "Scade il 31/03/2027"
                image: SharedGuiStyle.imageUrl("app_revisione.png")
                accessory: "disclosure"
                onClicked: page.note("subtitleRow")
            }
            DetailRow {
                objectName: "checkRow"; width: parent.width; rowIndex: 2
                title: "Autoveicolo"; titleBold: false; accessory: "checkmark"
                onClicked: page.note("checkRow")
            }
            DetailRow {
                objectName: "cutRow"; width: parent.width; rowIndex: 3
                titleLines: 1
                title: "Promemoria Revisione del veicolo e Bollo auto in scadenza entro la fine del mese corrente"
                accessory: "external"
                onClicked: page.note("cutRow")
            }
            DetailRow {
                objectName: "staticRow"; width: parent.width; rowIndex: 4
                layout: "value"; title: "Punti"; detail: "20"; selectable: false
            }
            SectionFooter { objectName: "groupedFooter"; width: parent.width; text: "Dati letti dal Portale dell'Automobilista il 12/12/2026." }
            SectionHeader { objectName: "plainHeader"; width: parent.width; plain: true; text: "Centri revisione" }
            DetailRow { width: parent.width; rowIndex: 0; title: "Officina Rossi"; detail: "Via Roma 1, Milano" }
        }
    }
}
