// Keeps a library with no sources of its own linkable.
namespace eng {
int emptyUnitMarker = 0;
}
