import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Scanner

// The plate search and the chassis search: one field, focused on opening, letters upper case,
// Return or "Cerca" searches once the text is long enough.
NavigationPage {
    id: page
    property bool chassis: false
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: false
    background: Rectangle { color: "#efeff4" }
    defaultButton: searchButton

    StolenVehicleSearchModel {
        id: controller
        chassis: page.chassis
        onOpenResult: (properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl("StolenVehicleResultViewController.qml"), properties)
        }
    }

    onAppeared: {
        controller.viewWillAppear()
        field.forceActiveFocus()
    }

    Column {
        id: form
        width: page.columnWidth
        x: (page.width - width) / 2
        y: 30
        spacing: 14

        Rectangle {
            width: form.width
            height: 60
            color: "white"
            border.color: field.activeFocus ? SharedGuiStyle.navigationBarColor : "#c8c7cc"
            border.width: 1
            TextField {
                id: field
                objectName: "searchField"
                anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
                text: controller.text
                placeholderText: controller.placeholder
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                font.family: controller.fontFamily
                // The point sizes of a phone screen, as pixels here.
                font.pixelSize: Math.max(1, controller.fontPointSize)
                padding: 0
                font.capitalization: Font.AllUppercase
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                background: Item {}
                onTextEdited: {
                    const position = cursorPosition
                    controller.text = text
                    cursorPosition = Math.min(position, text.length)
                }
                // Return searches and inserts nothing.
                Keys.onReturnPressed: controller.search()
                Keys.onEnterPressed: controller.search()
            }
        }

        Label {
            objectName: "searchHint"
            width: form.width
            leftPadding: 15
            rightPadding: 15
            text: controller.hint
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            color: "#4c566c"
        }

        Button {
            id: searchButton
            objectName: "searchButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(form.width - 40, 300)
            height: 48
            text: "Cerca"
            enabled: controller.canSearch
            onClicked: controller.search()
            contentItem: Label {
                text: searchButton.text
                color: "white"
                font.pixelSize: 18
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 8
                color: SharedGuiStyle.navigationBarColor
                opacity: searchButton.enabled ? (searchButton.pressed ? 0.7 : 1.0) : 0.35
            }
        }
    }
}
