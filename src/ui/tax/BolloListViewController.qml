import QtQuick
import QtQuick.Controls
import Motorina.Style
import Motorina.Common
import Motorina.Tax

// Tax tab: a new lookup, and the plates whose tax has been looked up. "Modifica" lets plates be
// deleted. Keys: arrows move (up from the first plate to the new lookup), Enter opens, Delete
// removes the current plate while editing.
NavigationPage {
    id: page
    navigationTitle: controller.title
    leftButtonText: controller.editButtonTitle
    leftButtonEnabled: controller.hasPlates
    onLeftButtonClicked: controller.toggleEditing()

    BolloListViewModel {
        id: controller
        onOpenDetails: (properties) => page.push("BolloDetailsViewController.qml", properties)
        onOpenNewLookup: page.push("BolloNewViewController.qml", {})
    }

    function push(file, properties) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(file), properties)
    }

    onAppeared: {
        controller.viewWillAppear()
        list.currentIndex = -1
        list.forceActiveFocus()
    }

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "plateList"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        model: controller.plateModel
        keyNavigationEnabled: true
        // The current row is marked once the keys are used.
        property bool keysUsed: false
        Keys.onUpPressed: (event) => {
            list.keysUsed = true
            if (list.currentIndex <= 0) list.currentIndex = -1
            else list.decrementCurrentIndex()
        }
        Keys.onDownPressed: {
            list.keysUsed = true
            list.incrementCurrentIndex()
        }
        Keys.onReturnPressed: list.activate()
        Keys.onEnterPressed: list.activate()
        Keys.onDeletePressed: if (controller.editing && list.currentIndex >= 0) controller.deletePlate(list.currentIndex)
        function activate() {
            if (list.currentIndex < 0) controller.selectNewLookup()
            else controller.selectPlate(list.currentIndex)
        }

        header: Column {
            width: list.width
            Item { width: 1; height: 20 }
            DetailRow {
                objectName: "newLookupRow"
                width: list.width
                minimumHeight: 60
                rowIndex: 0
                focusPolicy: Qt.NoFocus
                title: controller.newLookupTitle
                detail: controller.newLookupDetail
                detailLines: 2
                image: SharedGuiStyle.imageUrl("bollo_new.png")
                accessory: "disclosure"
                highlighted: list.keysUsed && list.currentIndex < 0 && list.activeFocus
                onClicked: controller.selectNewLookup()
            }
            SectionHeader {
                objectName: "platesHeader"
                visible: controller.hasPlates
                width: list.width
                height: visible ? implicitHeight : 0
                text: controller.platesHeader
            }
        }

        delegate: DetailRow {
            required property var modelData
            required property int index
            objectName: "plateRow" + index
            width: ListView.view.width
            minimumHeight: 60
            rowIndex: index
            focusPolicy: Qt.NoFocus
            title: modelData.title
            detail: modelData.detail
            image: modelData.image
            accessory: controller.editing ? "none" : "disclosure"
            highlighted: list.keysUsed && ListView.isCurrentItem && ListView.view.activeFocus
            onClicked: controller.selectPlate(index)
            Button {
                objectName: "deleteButton" + index
                visible: controller.editing
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: "Elimina"
                palette.buttonText: "white"
                background: Rectangle { radius: 4; color: "#d0021b" }
                onClicked: controller.deletePlate(index)
            }
        }

        footer: SectionFooter {
            objectName: "platesFooter"
            width: list.width
            text: controller.hasPlates ? controller.platesFooter : ""
        }
    }
    // qmllint enable unqualified

    EmptyState {
        objectName: "emptyState"
        anchors { fill: parent; topMargin: 100 }
        shown: !controller.hasPlates
        text: controller.emptyText
        detail: controller.emptyDetail
    }
}
