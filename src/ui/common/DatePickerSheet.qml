pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Motorina.Style

// A date chooser sliding up from the bottom: day, month and year wheels between "Annulla" and
// "Fatto". open(date) starts it at that day (today when none is given); "Fatto" or Enter emit
// accepted(date), a Date at midnight local time of the chosen day; "Annulla" or Escape close it
// without one. Every turn of a wheel emits changed(date). The days stay within minimumDate and
// maximumDate (when set). Up/Down turn the focused wheel, Left/Right or Tab go to the next one;
// a click on a day, month or year shown chooses it.
Item {
    id: sheet

    property string title: ""
    property var minimumDate: undefined
    property var maximumDate: undefined
    // The chosen day (midnight local time).
    property date currentDate: new Date()
    readonly property var monthNames: ["gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio",
                                       "agosto", "settembre", "ottobre", "novembre", "dicembre"]
    readonly property int firstYear: minimumDate instanceof Date ? minimumDate.getFullYear() : 1950
    readonly property int lastYear: maximumDate instanceof Date ? maximumDate.getFullYear() : new Date().getFullYear() + 30
    signal accepted(date date)
    signal changed(date date)

    readonly property alias opened: popup.opened
    objectName: "datePickerSheet"
    visible: false

    function open(date) {
        sheet.setDate(date instanceof Date && !isNaN(date.getTime()) ? date : new Date())
        popup.open()
    }
    function close() { popup.close() }
    function daysIn(year, month) { return new Date(year, month + 1, 0).getDate() }
    function dayOnly(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }
    function clamp(d) {
        if (sheet.minimumDate instanceof Date && d < sheet.dayOnly(sheet.minimumDate))
            return sheet.dayOnly(sheet.minimumDate)
        if (sheet.maximumDate instanceof Date && d > sheet.dayOnly(sheet.maximumDate))
            return sheet.dayOnly(sheet.maximumDate)
        return d
    }
    function setDate(d) {
        const day = sheet.clamp(sheet.dayOnly(d))
        sheet.currentDate = day
        const days = sheet.daysIn(day.getFullYear(), day.getMonth())
        if (dayWheel.count !== days)
            dayWheel.model = days
        yearWheel.currentIndex = day.getFullYear() - sheet.firstYear
        monthWheel.currentIndex = day.getMonth()
        dayWheel.currentIndex = day.getDate() - 1
        if (popup.opened)
            sheet.placeWheels()
    }
    function placeWheels() {
        dayWheel.place()
        monthWheel.place()
        yearWheel.place()
    }
    // A wheel turned: the day it makes (the day of month kept within the month), kept in range.
    function wheelsTurned() {
        const year = sheet.firstYear + yearWheel.currentIndex
        const month = monthWheel.currentIndex
        const day = Math.min(dayWheel.currentIndex + 1, sheet.daysIn(year, month))
        const before = sheet.currentDate.getTime()
        sheet.setDate(new Date(year, month, day))
        if (sheet.currentDate.getTime() !== before)
            sheet.changed(sheet.currentDate)
    }
    function accept() {
        popup.close()
        sheet.accepted(sheet.currentDate)
    }

    component Wheel: Tumbler {
        id: wheel
        property var labels: null
        property int firstValue: 1
        signal turned()
        signal done()
        visibleItemCount: 5
        focusPolicy: Qt.StrongFocus
        activeFocusOnTab: true
        // Only the user's turns count (a flick that came to rest, a key, a click), not the
        // positions the sheet sets.
        function turnTo(index) {
            wheel.currentIndex = index
            wheel.place()
            wheel.turned()
        }
        // Brings the current entry to the middle (a wheel set while hidden stays where it was).
        function place() { wheel.positionViewAtIndex(wheel.currentIndex, Tumbler.Center) }
        Keys.onUpPressed: wheel.turnTo((wheel.currentIndex + wheel.count - 1) % wheel.count)
        Keys.onDownPressed: wheel.turnTo((wheel.currentIndex + 1) % wheel.count)
        Keys.onReturnPressed: wheel.done()
        Keys.onEnterPressed: wheel.done()
        onMovingChanged: if (!wheel.moving) wheel.turned()
        background: Rectangle {
            color: "transparent"
            border.color: wheel.activeFocus ? SharedGuiStyle.navigationBarColor : "transparent"
            radius: 4
        }
        delegate: Component {
            Label {
                id: entry
                required property int index
                objectName: wheel.objectName + "Entry" + index
                text: wheel.labels ? wheel.labels[index] : String(wheel.firstValue + index)
                font.pixelSize: 20
                font.bold: index === wheel.currentIndex
                color: index === wheel.currentIndex ? "black" : "#8e8e93"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2 + 0.5)
                TapHandler { onTapped: wheel.turnTo(entry.index) }
            }
        }
    }

    Popup {
        id: popup
        objectName: "datePickerPopup"
        parent: Overlay.overlay
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: parent ? Math.min(parent.width, 480) : 320
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? parent.height - height : 0
        padding: 0
        onOpened: {
            sheet.placeWheels()
            dayWheel.forceActiveFocus()
        }

        Column {
            width: parent.width
            Rectangle {
                width: parent.width
                height: 44
                color: "#f2f2f2"
                ToolButton {
                    id: cancelButton
                    objectName: "datePickerCancel"
                    anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                    text: "Annulla"
                    font.pixelSize: 16
                    onClicked: popup.close()
                }
                Label {
                    anchors { left: cancelButton.right; right: doneButton.left; verticalCenter: parent.verticalCenter }
                    text: sheet.title
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.bold: true
                }
                ToolButton {
                    id: doneButton
                    objectName: "datePickerDone"
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    text: "Fatto"
                    font.pixelSize: 16
                    font.bold: true
                    onClicked: sheet.accept()
                }
            }
            Row {
                width: parent.width
                height: 200
                Wheel {
                    id: dayWheel
                    objectName: "dayWheel"
                    onTurned: sheet.wheelsTurned()
                    onDone: sheet.accept()
                    width: parent.width * 0.22
                    height: parent.height
                    model: 31
                    KeyNavigation.right: monthWheel
                }
                Wheel {
                    id: monthWheel
                    objectName: "monthWheel"
                    onTurned: sheet.wheelsTurned()
                    onDone: sheet.accept()
                    width: parent.width * 0.48
                    height: parent.height
                    model: 12
                    labels: sheet.monthNames
                    KeyNavigation.left: dayWheel
                    KeyNavigation.right: yearWheel
                }
                Wheel {
                    id: yearWheel
                    objectName: "yearWheel"
                    onTurned: sheet.wheelsTurned()
                    onDone: sheet.accept()
                    width: parent.width * 0.30
                    height: parent.height
                    model: sheet.lastYear - sheet.firstYear + 1
                    firstValue: sheet.firstYear
                    KeyNavigation.left: monthWheel
                }
            }
        }
    }
}
