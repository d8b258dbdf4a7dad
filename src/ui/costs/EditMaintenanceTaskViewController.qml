import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// The cost editor: category, km, date, cost, for fuel the price per litre and the full tank, the
// notes, then "Salva". Tab moves through the fields; Enter on a row opens its picker.
NavigationPage {
    id: page
    property string vehiclePlate: ""
    property int taskId: 0
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    EditMaintenanceTaskViewModel {
        id: controller
        vehiclePlate: page.vehiclePlate
        taskId: page.taskId
        onOpenPage: (pageUrl, properties) => {
            if (page.StackView.view)
                page.StackView.view.push(Qt.resolvedUrl(pageUrl), properties)
        }
        onAlert: (title, message) => alert.show(title, message)
        onCloseRequested: if (page.StackView.view) page.StackView.view.pop()
    }
    onAppeared: controller.viewWillAppear()

    AlertDialog { id: alert }

    Flickable {
        anchors.fill: parent
        contentHeight: form.height
        clip: true
        // A readable column on wide windows.
        Column {
            id: form
            width: Math.min(parent.width, 720)
            x: (parent.width - width) / 2
            GroupedSectionHeader { width: form.width }
            ValueRow {
                objectName: "categoryRow"
                width: form.width
                height: 42
                rowIndex: 0
                caption: "Categoria"
                value: controller.categoryName
                onClicked: controller.chooseCategory()
            }
            EditableCell {
                width: form.width
                rowIndex: 1
                caption: "Km"
                cellIndex: 1
                numberOnly: true
                fieldObjectName: "kmField"
                text: controller.kmText
                onEditingEnded: (index, text) => controller.setKmText(text)
            }
            ValueRow {
                objectName: "dateRow"
                width: form.width
                height: 42
                rowIndex: 2
                caption: "Data"
                value: controller.dateText
                onClicked: controller.chooseDate()
            }
            EditableCell {
                width: form.width
                rowIndex: 3
                caption: "Costo (€)"
                cellIndex: 3
                numberOnly: true
                fieldObjectName: "costField"
                text: controller.costText
                onEditingEnded: (index, text) => controller.setCostText(text)
            }
            EditableCell {
                visible: controller.isFuel
                width: form.width
                rowIndex: 4
                caption: "Costo al Litro (€/L)"
                cellIndex: 4
                numberOnly: true
                fieldObjectName: "costPerUnitField"
                text: controller.costPerUnitText
                onEditingEnded: (index, text) => controller.setCostPerUnitText(text)
            }
            Rectangle {
                visible: controller.isFuel
                width: form.width
                height: 42
                color: SharedGuiStyle.rowColor(5)
                Label {
                    anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                    text: "Serbatoio Pieno"
                    font.bold: true
                    font.pixelSize: 16
                }
                Switch {
                    objectName: "fullSwitch"
                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    checked: controller.isFull
                    onToggled: controller.isFull = checked
                }
            }
            EditableMultiLineCell {
                width: form.width
                rowIndex: controller.isFuel ? 6 : 4
                caption: "Note"
                cellIndex: 6
                fieldObjectName: "notesField"
                text: controller.notes
                onEditingEnded: (index, text) => controller.setNotes(text)
            }
            Item { width: form.width; height: 20 }
            Button {
                objectName: "saveButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(300, form.width - 20)
                height: 40
                text: controller.saveText
                enabled: controller.saveEnabled
                palette.button: "#b01010"
                palette.buttonText: "white"
                font.bold: true
                onClicked: {
                    forceActiveFocus()
                    controller.save()
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Item { width: form.width; height: 20 }
        }
    }
}
