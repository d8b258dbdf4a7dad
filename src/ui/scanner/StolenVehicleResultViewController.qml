import QtQuick
import QtQuick.Controls
import Motorina.Common
import Motorina.Scanner

// The archive's answer for a plate or a chassis number; asks again each time it comes into view.
NavigationPage {
    id: page
    property string plate: ""
    property string telaio: ""
    property var gpsCoord: null
    property var vehiclePhoto: null
    property var platePhoto: null
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true
    background: Rectangle { color: "#efeff4" }

    StolenVehicleResultModel {
        id: controller
        plate: page.plate
        telaio: page.telaio
        gpsCoord: page.gpsCoord
        vehiclePhoto: page.vehiclePhoto
        platePhoto: page.platePhoto
        onOpenReport: (properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("StolenVehicleSubmitData.qml"), properties)
        }
    }

    onAppeared: {
        controller.viewDidAppear()
        list.forceActiveFocus()
    }

    // The rows use this page's ids: Qt 6.4 refuses a bound list footer at run time ("Cannot
    // instantiate bound component outside its creation context"), so the page is not bound.
    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "resultList"
        anchors { top: parent.top; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        clip: true
        model: controller.rowModel
        focus: true
        keyNavigationEnabled: true
        Keys.onReturnPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)
        Keys.onEnterPressed: if (list.currentIndex >= 0) controller.selectRow(list.currentIndex)

        // Each row under its section's header (the first row of a section shows it).
        delegate: Column {
            id: entry
            required property var modelData
            required property int index
            readonly property string kind: modelData.kind
            readonly property string title: modelData.title
            readonly property string detail: modelData.detail
            width: ListView.view.width

            SectionHeader {
                width: entry.width
                visible: entry.modelData.sectionStart
                height: visible ? implicitHeight : 0
                text: entry.modelData.header
            }
            DetailRow {
                objectName: entry.modelData.name
                width: entry.width
                rowIndex: entry.kind === "value" ? entry.index : 0
                layout: entry.kind === "report" ? "subtitle" : "value"
                title: entry.title
                detail: entry.detail
                titleBold: entry.kind !== "report"
                titleSize: entry.kind === "report" ? 16 : 17
                titleLines: entry.kind === "report" ? 12 : 4
                detailLines: 4
                minimumHeight: entry.kind === "report" ? 150 : 45
                selectable: entry.kind === "action"
                accessory: entry.kind === "action" ? "disclosure" : "none"
                highlighted: entry.ListView.isCurrentItem && list.activeFocus && selectable
                focusPolicy: Qt.NoFocus
                onClicked: controller.selectRow(entry.index)
            }
        }

        footer: Item {
            width: ListView.view ? ListView.view.width : 0
            height: Math.max(80, footerTexts.implicitHeight + 20)
            Image {
                objectName: "policeImage"
                x: 15
                y: 10
                width: 50
                height: 57
                source: "qrc:/images/polizia_icon.png"
                fillMode: Image.PreserveAspectFit
            }
            Column {
                id: footerTexts
                x: 75
                y: 10
                width: parent.width - x - 15
                spacing: 2
                Label {
                    objectName: "footerTitle"
                    width: parent.width
                    text: "Direzione Centrale Polizia Criminale"
                    font.bold: true
                    font.pixelSize: 12
                    color: "#6d6d72"
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "footerNote"
                    width: parent.width
                    text: "Le notizie relative ad auto, motoveicoli e targhe rubato hanno valore puramente informativo e di nessun valore legale."
                    font.pixelSize: 12
                    color: "#6d6d72"
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    BusyIndicator {
        objectName: "resultSpinner"
        width: 50
        height: 50
        x: (page.width - width) / 2
        y: (page.height - 80) / 2
        running: controller.loading
        visible: controller.loading
    }
}
