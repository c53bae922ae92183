pragma Singleton
import QtQml

// View positions that outlive the views: a view built again under the same key (an
// action card for the same page) takes up where its predecessor was left.
QtObject {
    // Key to scroll offset. Written in place: nothing binds to it.
    readonly property var offsets: ({})
}
