import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Costs

// A vehicle's costs to and from a CSV file: the file's path, "Esporta" and "Importa".
NavigationPage {
    id: page
    property string licensePlate: ""
    navigationTitle: controller.title
    hidesBottomBarWhenPushed: true

    MaintenanceCsvViewModel {
        id: controller
        licensePlate: page.licensePlate
        onAlert: (title, message) => alert.show(title, message)
    }
    onAppeared: pathField.forceActiveFocus()

    AlertDialog { id: alert }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 15 }
        spacing: 12

        Label {
            width: parent.width
            text: "Costi del veicolo " + page.licensePlate
            font.bold: true
            font.pixelSize: 17
            wrapMode: Text.WordWrap
        }
        Label {
            text: "File"
            font.pixelSize: 14
            color: "#6d6d72"
        }
        TextField {
            id: pathField
            objectName: "csvPathField"
            width: parent.width
            text: controller.filePath
            selectByMouse: true
            onTextEdited: controller.filePath = text
            onAccepted: exportButton.forceActiveFocus()
        }
        Row {
            spacing: 12
            Button {
                id: exportButton
                objectName: "csvExportButton"
                text: "Esporta"
                onClicked: controller.exportFile()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                objectName: "csvImportButton"
                text: "Importa"
                onClicked: controller.importFile()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        Label {
            width: parent.width
            text: controller.explanation
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: "#6d6d72"
        }
    }
}
