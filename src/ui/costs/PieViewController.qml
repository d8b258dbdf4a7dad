import QtQuick
import QtQuick.Controls
import QtCharts
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The rows, headers and footers of the lists below use this page's ids; qmllint 6.4 accepts that
// only under "pragma ComponentBehavior: Bound", which Qt 6.4 refuses at run time for them.
// qmllint disable unqualified

// A vehicle's costs by category: the pie (tap a slice for its name, total and share) and the table
// of category totals with the overall total.
NavigationPage {
    id: page
    property string licensePlate: ""
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    PieViewModel {
        id: controller
        licensePlate: page.licensePlate
        onDataChanged: page.fillPie()
    }
    onAppeared: controller.viewWillAppear()
    Component.onCompleted: page.fillPie()

    function fillPie() {
        pie.clear()
        const slices = controller.slices
        for (let i = 0; i < slices.length; ++i) {
            const slice = pie.append(slices[i].name, slices[i].value)
            slice.color = slices[i].color
            slice.borderColor = "grey"
            slice.borderWidth = 1
            slice.label = slices[i].label
            slice.labelVisible = slices[i].label !== ""
            slice.labelColor = "grey"
            slice.labelPosition = PieSlice.LabelInsideHorizontal
            slice.labelFont.pixelSize = 13
            slice.labelFont.bold = true
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        Column {
            id: content
            width: parent.width
            Rectangle {
                width: content.width
                height: 305
                color: "white"
                ChartView {
                    id: chart
                    objectName: "pieChart"
                    anchors.centerIn: parent
                    width: 320
                    height: 320
                    antialiasing: true
                    legend.visible: false
                    backgroundColor: "transparent"
                    margins { left: 0; right: 0; top: 0; bottom: 0 }
                    PieSeries {
                        id: pie
                        objectName: "pieSeries"
                        size: 0.92
                        startAngle: 45
                        endAngle: 45 - 360
                        onClicked: (slice) => {
                            for (let i = 0; i < pie.count; ++i) {
                                if (pie.at(i) === slice) {
                                    controller.selectSlice(i)
                                    overlay.show()
                                }
                            }
                        }
                    }
                }
                ChartOverlay {
                    id: overlay
                    objectName: "pieOverlay"
                    anchors.centerIn: parent
                    width: 190
                    height: 80
                    shownOpacity: 0.4
                    Label {
                        objectName: "pieOverlayText"
                        anchors.fill: parent
                        anchors.margins: 4
                        text: controller.overlayText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 15
                        font.bold: true
                        maximumLineCount: 3
                    }
                }
            }
            GroupedSectionHeader {
                width: content.width
                text: controller.sectionHeader
            }
            Repeater {
                model: controller.rowModel
                delegate: Rectangle {
                    id: categoryRow
                    required property var modelData
                    required property int index
                    objectName: "categoryRow" + index
                    width: content.width
                    height: 30
                    color: SharedGuiStyle.rowColor(index)
                    readonly property color textColour: modelData.grey ? "#b0b0b0" : Qt.rgba(50 / 255, 79 / 255, 133 / 255, 1)
                    Image {
                        id: swatch
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        width: 20
                        height: 20
                        source: categoryRow.modelData.image
                    }
                    Label {
                        anchors { left: swatch.right; leftMargin: 10; right: amount.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: categoryRow.modelData.title
                        font.pixelSize: 15
                        font.bold: categoryRow.modelData.bold
                        color: categoryRow.modelData.bold ? "black" : categoryRow.textColour
                        elide: Text.ElideRight
                    }
                    Label {
                        id: amount
                        anchors { right: parent.right; rightMargin: 15; verticalCenter: parent.verticalCenter }
                        width: Math.min(implicitWidth, 120)
                        text: categoryRow.modelData.detail
                        font.pixelSize: 15
                        minimumPixelSize: 10
                        fontSizeMode: Text.HorizontalFit
                        font.bold: categoryRow.modelData.bold
                        color: categoryRow.modelData.bold ? "black" : categoryRow.textColour
                        horizontalAlignment: Text.AlignRight
                    }
                }
            }
            Item { width: content.width; height: 20 }
        }
    }
}
