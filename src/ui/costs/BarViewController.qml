import QtQuick
import QtQuick.Controls
import QtCharts
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The rows, headers and footers of the lists below use this page's ids; qmllint 6.4 accepts that
// only under "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for them.
// qmllint disable unqualified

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
        margins { left: 4; right: 5; top: 10; bottom: 28 }
        BarSeries {
            id: bars
            objectName: "barSeries"
            barWidth: 0.7
            axisX: BarCategoryAxis {
                categories: controller.labels
                labelsVisible: false
                gridVisible: false
                color: "black"
            }
            axisY: CategoryAxis {
                id: yAxis
                min: 0
                max: controller.yMax
                startValue: 0
                labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                gridLineColor: "#d8d8d8"
                color: "black"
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
    // The value labels ("100€") from the view model.
    function fillValueAxis() {
        for (const label of Array.from(yAxis.categoriesLabels))
            yAxis.remove(label)
        for (const tick of controller.yTicks)
            yAxis.append(tick.label, tick.value)
    }
    Connections {
        target: controller
        function onDataChanged() { page.fillValueAxis() }
    }
    Component.onCompleted: page.fillValueAxis()
    // The month labels under the bars, turned by 45 degrees.
    Repeater {
        model: controller.labels
        delegate: Label {
            required property string modelData
            required property int index
            x: chart.x + chart.plotArea.x + (index + 0.5) * chart.plotArea.width / Math.max(1, controller.labels.length) - width / 2
            y: chart.y + chart.plotArea.y + chart.plotArea.height + 10
            text: modelData
            rotation: -45
            font.pixelSize: 12
        }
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
