# Component view sources of the packages.
list(APPEND PACKAGE_VIEW_SOURCES
  ads/AdvertisingViews.cpp
  animation/AnimationPlayerViews.cpp
  dateandtimepicker/DateAndTimePickerViews.cpp
  gestures/GestureViews.cpp
  pager/PagerViews.cpp
  picker/ListPickerViews.cpp
  safearea/SafeAreaViews.cpp
  screens/ScreensViews.cpp
  signin/SignInViews.cpp
  vectorgraphics/VectorGraphicsViews.cpp
  webview/WebViewViews.cpp)
