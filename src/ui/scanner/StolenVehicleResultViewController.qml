pragma ComponentBehavior: Bound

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

        section.property: "header"
        section.delegate: SectionHeader {
            required property string section
            width: ListView.view.width
            text: section
        }

        delegate: DetailRow {
            required property var modelData
            required property int index
            readonly property string kind: modelData.kind
            objectName: modelData.name
            width: ListView.view.width
            rowIndex: kind === "value" ? index : 0
            layout: kind === "report" ? "subtitle" : "value"
            title: modelData.title
            detail: modelData.detail
            titleBold: kind !== "report"
            titleSize: kind === "report" ? 16 : 17
            titleLines: kind === "report" ? 12 : 4
            detailLines: 4
            minimumHeight: kind === "report" ? 150 : 45
            selectable: kind === "action"
            accessory: kind === "action" ? "disclosure" : "none"
            highlighted: ListView.isCurrentItem && ListView.view.activeFocus && selectable
            focusPolicy: Qt.NoFocus
            onClicked: controller.selectRow(index)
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
