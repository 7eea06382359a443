# Module and subscriber sources of the packages (packages whose modules are plain definitions are
# headers alone).
list(APPEND PACKAGE_MODULE_SOURCES
  filesystem/FileSystemPackage.cpp
  linking/LinkingPackage.cpp
  notifications/NotificationsPackage.cpp
  router/RouterPackage.cpp
  signin/SignInSubscriber.cpp
  splashscreen/SplashScreenPackage.cpp)
# The web-view package's module provider.
list(APPEND PACKAGE_MODULE_SOURCES webview/EmbeddedWebViewModule.cpp)
