pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Motorina.Style
import Motorina.App

// The tab shell: a phone-like portrait window, tab bar at the bottom, one StackView per tab.
// With more tabs than the bar holds, the first four stay and "Altro" lists the rest.
ApplicationWindow {
    id: window
    width: 390
    height: 780
    visible: true
    title: "Motorina"

    readonly property var allTabs: AppDelegate.tabs
    readonly property bool overflow: allTabs.length > AppDelegate.maxBarTabs
    readonly property var barTabs: overflow ? allTabs.slice(0, AppDelegate.maxBarTabs - 1) : allTabs
    readonly property var moreTabs: overflow ? allTabs.slice(AppDelegate.maxBarTabs - 1) : []
    property int currentTab: 0   // index into allTabs, or -1 for the "Altro" list
    // The screen on top of the current tab; a screen that asks for it is shown without the tab bar.
    readonly property var currentScreen: {
        if (window.currentTab < 0 || tabStacks.count <= window.currentTab)
            return null
        const stack = tabStacks.itemAt(window.currentTab)
        return stack ? stack.currentItem : null
    }
    readonly property bool tabBarHidden: currentScreen !== null && currentScreen.hidesBottomBarWhenPushed === true
    // A screen that runs something the user must not leave (the deadlines' update of every profile).
    readonly property bool tabBarLocked: currentScreen !== null && currentScreen.locksTabBar === true

    StackLayout {
        id: stacks
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
        currentIndex: window.currentTab < 0 ? window.allTabs.length : window.currentTab

        Repeater {
            id: tabStacks
            model: window.allTabs
            StackView {
                id: stack
                required property var modelData
                initialItem: modelData.page   // a string: StackView ignores resolved url objects
            }
        }

        // The overflow list, its bar tinted like the others.
        Page {
            header: ToolBar {
                background: Rectangle { color: SharedGuiStyle.navigationBarColor }
                Label {
                    anchors.centerIn: parent
                    text: "Altro"
                    color: "white"
                    font.bold: true
                    font.pixelSize: 17
                }
            }
            ListView {
                anchors.fill: parent
                model: window.moreTabs
                delegate: ItemDelegate {
                    id: moreRow
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: 44
                    text: modelData.title
                    icon.source: modelData.icon
                    background: Rectangle { color: SharedGuiStyle.rowColor(moreRow.index) }
                    onClicked: window.currentTab = window.barTabs.length + index
                }
            }
        }
    }

    // Ctrl+Q quits, from any screen.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    // What could not be opened at launch (a damaged data file, one of a newer release): said once.
    Dialog {
        id: startupAlert
        objectName: "startupAlert"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        modal: true
        title: "Attenzione"
        standardButtons: Dialog.Ok
        Label {
            objectName: "startupAlertText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: AppDelegate.startupProblem
        }
        Component.onCompleted: if (AppDelegate.startupProblem !== "") open()
    }

    Rectangle {
        id: bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: window.tabBarHidden ? 0 : 56
        visible: !window.tabBarHidden
        color: "#1c1c1c"

        RowLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: window.overflow ? window.barTabs.concat([{ "title": "Altro", "icon": SharedGuiStyle.imageUrl("more.png"), "more": true }])
                                       : window.barTabs
                delegate: AbstractButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool selected: modelData.more ? (window.currentTab < 0 || window.currentTab >= window.barTabs.length)
                                                                    : window.currentTab === index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    enabled: !window.tabBarLocked
                    onClicked: window.currentTab = modelData.more ? -1 : index
                    contentItem: Column {
                        spacing: 2
                        topPadding: 6
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            source: tabButton.modelData.icon
                            width: 28; height: 28
                            fillMode: Image.PreserveAspectFit
                            opacity: tabButton.selected ? 1.0 : 0.55
                            // The tab's badge: a red oval with the count, over the icon's corner.
                            Rectangle {
                                readonly property string text: AppDelegate.tabBadges[tabButton.modelData.className] || ""
                                objectName: "tabBadge_" + (tabButton.modelData.className || "")
                                visible: text !== ""
                                x: parent.width - 8
                                y: -4
                                height: 18
                                width: Math.max(18, text.length * 7 + 10)
                                radius: 9
                                color: "#e0201c"
                                border.color: "white"
                                Label {
                                    anchors.centerIn: parent
                                    text: parent.text
                                    color: "white"
                                    font.pixelSize: 11
                                    font.bold: true
                                }
                            }
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tabButton.modelData.title
                            font.pixelSize: 10
                            color: tabButton.selected ? "#ffffff" : "#9a9a9a"
                        }
                    }
                }
            }
        }
    }
}
