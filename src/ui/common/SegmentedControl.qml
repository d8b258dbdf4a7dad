pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Style

// A row of segments, one chosen: the filter of a list ("In corso (3)" | "Completate (1)").
// `segments` holds their texts; a click, or Left/Right while it has the focus, chooses one and
// emits activated(index). On the navigation bar (onBar) it is drawn white on the bar colour.
FocusScope {
    id: control

    property var segments: []
    property int currentIndex: 0
    property bool onBar: false
    readonly property color tint: onBar ? "white" : SharedGuiStyle.navigationBarColor
    readonly property color fill: onBar ? SharedGuiStyle.navigationBarColor : "white"
    signal activated(int index)

    implicitHeight: 30
    implicitWidth: Math.max(160, segmentRow.implicitWidth)
    activeFocusOnTab: true

    function choose(index) {
        if (index < 0 || index >= control.segments.length)
            return
        control.currentIndex = index
        control.activated(index)
    }
    Keys.onLeftPressed: control.choose(control.currentIndex - 1)
    Keys.onRightPressed: control.choose(control.currentIndex + 1)

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: control.fill
        border.color: control.tint
        border.width: control.activeFocus ? 2 : 1
        clip: true

        Row {
            id: segmentRow
            anchors.fill: parent
            Repeater {
                model: control.segments
                delegate: AbstractButton {
                    id: segment
                    required property string modelData
                    required property int index
                    objectName: "segment" + index
                    width: segmentRow.width / Math.max(1, control.segments.length)
                    height: segmentRow.height
                    implicitWidth: contentItem.implicitWidth + 24
                    focusPolicy: Qt.NoFocus
                    readonly property bool chosen: index === control.currentIndex
                    background: Rectangle {
                        color: segment.chosen ? control.tint : (segment.down ? Qt.lighter(control.fill, 1.4) : "transparent")
                        Rectangle {
                            visible: segment.index > 0
                            width: 1
                            height: parent.height
                            color: control.tint
                        }
                    }
                    contentItem: Label {
                        text: segment.modelData
                        color: segment.chosen ? control.fill : control.tint
                        font.pixelSize: 13
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    onClicked: {
                        control.forceActiveFocus()
                        control.choose(segment.index)
                    }
                }
            }
        }
    }
}
