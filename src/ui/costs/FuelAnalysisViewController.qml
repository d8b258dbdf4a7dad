import QtQuick
import QtQuick.Controls
import QtCharts
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// A vehicle's fuel consumption: the newest interval's figures, the last intervals as bars (tap a
// bar for its refills) and the comparison line of another vehicle or a reference one.
NavigationPage {
    id: page
    property string licensePlate: ""
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    FuelAnalysisViewModel {
        id: controller
        licensePlate: page.licensePlate
        onOpenPage: (pageUrl, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl(pageUrl), properties)
        }
        onAlert: (title, message) => alert.show(title, message)
    }
    onAppeared: {
        controller.viewWillAppear()
        compareButton.forceActiveFocus()
    }

    AlertDialog { id: alert }

    Column {
        id: figures
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 10 }
        spacing: 6
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            FuelFigure {
                width: Math.min(120, (figures.width - 40) / 3)
                labelObjectName: "litresPer100KmLabel"
                text: controller.litresPer100KmLabel
            }
            FuelFigure {
                width: Math.min(120, (figures.width - 40) / 3)
                labelObjectName: "kmsPerLitreLabel"
                text: controller.kmsPerLitreLabel
            }
            FuelFigure {
                width: Math.min(120, (figures.width - 40) / 3)
                labelObjectName: "eurPerKmLabel"
                text: controller.eurPerKmLabel
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Button {
                id: compareButton
                objectName: "compareButton"
                text: "Confronta"
                implicitWidth: 110
                implicitHeight: 36
                enabled: controller.compareEnabled
                onClicked: controller.compare()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Label {
                objectName: "compareLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: controller.compareLabel
                font.pixelSize: 15
            }
        }
    }

    ChartView {
        id: chart
        objectName: "fuelChart"
        anchors { left: parent.left; right: parent.right; top: figures.bottom; bottom: parent.bottom; topMargin: 4 }
        antialiasing: true
        legend.visible: false
        backgroundColor: "white"
        margins { left: 4; right: 4; top: 4; bottom: 4 }
        ValuesAxis {
            id: yAxis
            min: controller.yMin
            max: controller.yMax
            labelFormat: "%.1f"
            color: "grey"
            gridLineColor: "#d0d0d0"
        }
        BarCategoryAxis {
            id: xAxis
            categories: controller.labels
            labelsVisible: false
            gridVisible: false
        }
        BarSeries {
            id: bars
            objectName: "fuelBarSeries"
            barWidth: 0.7
            axisX: xAxis
            axisY: yAxis
            BarSet {
                objectName: "fuelValues"
                label: "L/100km"
                values: controller.values
                color: Qt.rgba(160 / 255, 160 / 255, 1, 0.9)
                borderColor: "black"
                borderWidth: 1
                onClicked: (index) => {
                    controller.selectBar(index)
                    overlay.show()
                }
            }
        }
        LineSeries {
            id: comparison
            objectName: "comparisonSeries"
            axisX: xAxis
            axisY: yAxis
            visible: controller.comparisonLine > 0
            color: Qt.rgba(238 / 255, 0, 0, 1)
            width: 2
            style: Qt.DashLine
        }
    }
    Connections {
        target: controller
        function onRangeChanged() { page.drawComparison() }
        function onDataChanged() { page.drawComparison() }
    }
    function drawComparison() {
        comparison.clear()
        if (controller.comparisonLine > 0) {
            comparison.append(-1, controller.comparisonLine)
            comparison.append(controller.values.length, controller.comparisonLine)
        }
    }
    Label {
        anchors.centerIn: chart
        visible: !controller.compareEnabled
        text: "Dati insufficienti"
        color: "grey"
        font.pixelSize: 16
    }

    ChartOverlay {
        id: overlay
        objectName: "fuelOverlay"
        width: Math.min(page.width - 20, 340)
        x: (page.width - width) / 2
        y: chart.y + 20
        height: 150
        shownOpacity: 0.7
        Label {
            objectName: "fuelOverlayTitle"
            x: 0; y: 6; width: overlay.width; height: 22
            text: controller.overlayTitle
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            font.pixelSize: 16
        }
        Label {
            objectName: "fuelOverlayBody"
            x: 10; y: 32; width: overlay.width - 20; height: 86
            text: controller.overlayBody
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "fuelOverlayTotal"
            x: 6; y: 122; width: overlay.width - 12; height: 22
            text: controller.overlayTotal
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            font.pixelSize: 13
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
        }
    }
}
