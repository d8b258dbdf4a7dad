import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The date of a cost: day, month and year (typed, or with the arrows), never earlier than ten
// years ago; each change goes to the cost editor at once. Up/Down on the page move by a day.
NavigationPage {
    id: page
    property string selectedDate: ""
    property QtObject delegate: null
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    TaskDateViewModel {
        id: controller
        delegate: page.delegate
        isoDate: page.selectedDate
    }
    onAppeared: daySpin.forceActiveFocus()

    readonly property var monthNames: ["gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio",
                                       "agosto", "settembre", "ottobre", "novembre", "dicembre"]

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 20 }
        spacing: 16

        Label {
            objectName: "selectedDateText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: controller.dateText
            font.pixelSize: 20
            font.bold: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            SpinBox {
                id: daySpin
                objectName: "daySpin"
                width: 100
                from: 1
                to: 31
                editable: true
                value: controller.day
                onValueModified: controller.setDay(value)
                KeyNavigation.tab: monthSpin
            }
            SpinBox {
                id: monthSpin
                objectName: "monthSpin"
                width: 150
                from: 1
                to: 12
                editable: true
                value: controller.month
                textFromValue: (value) => page.monthNames[value - 1]
                valueFromText: (text) => {
                    const typed = text.trim().toLowerCase()
                    for (let i = 0; i < 12; ++i)
                        if (typed !== "" && page.monthNames[i].startsWith(typed))
                            return i + 1
                    const n = parseInt(typed)
                    return isNaN(n) ? monthSpin.value : n
                }
                validator: RegularExpressionValidator { regularExpression: /[A-Za-z0-9]*/ }
                onValueModified: controller.setMonth(value)
                KeyNavigation.tab: yearSpin
            }
            SpinBox {
                id: yearSpin
                objectName: "yearSpin"
                width: 110
                from: controller.minimumYear
                to: controller.maximumYear
                editable: true
                value: controller.year
                textFromValue: (value) => String(value)
                onValueModified: controller.setYear(value)
            }
        }
        Label {
            anchors { left: parent.left; right: parent.right; margins: 5 }
            height: 100
            text: controller.hint
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            color: "#4c4c4c"
        }
    }
}
