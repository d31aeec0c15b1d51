// Applies the saved theme before the first paint; the snapshot applies it again a moment later.
(function () {
  try {
    var theme = window.localStorage.getItem("vorlaquin.theme");
    if (theme === "light" || theme === "dark") {
      document.documentElement.setAttribute("data-theme", theme);
    }
  } catch (e) {
    // No storage: the page follows the system until the snapshot arrives.
  }
})();
