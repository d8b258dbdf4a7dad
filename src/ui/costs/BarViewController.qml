import QtQuick
import QtQuick.Controls
import QtCharts
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// A vehicle's costs by month: one bar per month (tap a bar for its totals by category).
NavigationPage {
    id: page
    property string licensePlate: ""
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    BarViewModel {
        id: controller
        licensePlate: page.licensePlate
    }
    onAppeared: controller.viewWillAppear()

    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    ChartView {
        id: chart
        objectName: "barChart"
        anchors.fill: parent
        antialiasing: true
        legend.visible: false
        backgroundColor: "white"
        margins { left: 4; right: 5; top: 10; bottom: 4 }
        BarSeries {
            id: bars
            objectName: "barSeries"
            barWidth: 0.7
            axisX: BarCategoryAxis {
                categories: controller.labels
                labelsAngle: -45
                gridVisible: false
                color: "black"
                labelsFont.pixelSize: 12
            }
            axisY: ValueAxis {
                min: 0
                max: controller.yMax
                labelFormat: "%.0f€"
                gridLineColor: "#d8d8d8"
                color: "black"
                tickType: ValueAxis.TicksDynamic
                tickInterval: page.niceStep(controller.yMax)
                tickAnchor: 0
            }
            BarSet {
                objectName: "monthlyCosts"
                label: "Costi"
                values: controller.values
                color: Qt.rgba(32 / 255, 176 / 255, 1, 0.85)
                borderColor: "black"
                borderWidth: 1
                onClicked: (index) => {
                    controller.selectBar(index)
                    overlay.show()
                }
            }
        }
    }
    // A step of 1, 2 or 5 times a power of ten that gives about five labels.
    function niceStep(max) {
        const raw = Math.max(max, 1) / 5
        const power = Math.pow(10, Math.floor(Math.log(raw) / Math.LN10))
        const factor = raw / power
        return (factor <= 1 ? 1 : factor <= 2 ? 2 : factor <= 5 ? 5 : 10) * power
    }
    Label {
        anchors.centerIn: parent
        visible: controller.emptyText !== ""
        text: controller.emptyText
        color: "grey"
        font.pixelSize: 15
    }
    ChartOverlay {
        id: overlay
        objectName: "barOverlay"
        x: Math.max(10, (parent.width - width) / 2)
        y: 75
        width: 280
        height: 220
        shownOpacity: 0.5
        Label {
            objectName: "barOverlayTitle"
            x: 0; y: 5; width: 280; height: 25
            text: controller.overlayTitle
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            font.pixelSize: 16
        }
        Label {
            objectName: "barOverlayBody"
            x: 10; y: 32; width: 260; height: 155
            text: controller.overlayBody
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 15
        }
        Label {
            objectName: "barOverlayTotal"
            x: 10; y: 190; width: 260; height: 25
            text: controller.overlayTotal
            horizontalAlignment: Text.AlignRight
            font.bold: true
            font.pixelSize: 16
        }
    }
}
