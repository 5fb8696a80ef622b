// Internal (Linux): the window layer's handle table and GTK set-up, shared by the window code and the
// browser control. The window thread only.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <gtk/gtk.h>

// Initialises GTK on the calling thread once; false when there is no display.
bool AfxGtkInit();
// A new handle for a widget; the handle dies with the widget (its "destroy" signal).
HWND AfxGtkAttachHandle(GtkWidget* widget);
// The widget of a live handle, or null.
GtkWidget* AfxGtkWidgetFromHandle(HWND hWnd);
// The container that children of the handle's window go into (a GtkFixed made by CWnd::Create), or null.
GtkFixed* AfxGtkChildContainer(HWND hWnd);
// Places a child widget in a parent container at rect (size as a size request).
void AfxGtkPlace(GtkFixed* parent, GtkWidget* child, const RECT& rect);
void AfxGtkMove(GtkWidget* child, const RECT& rect);
