<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="26.44,29.25 15.19,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="15.19,29.25 26.44,6.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="26.44,6.75 15.19,6.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="15.19,6.75 26.44,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="20.81,33.00 20.81,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="20.81,6.75 20.81,3.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="20.81,18.00 9.56,18.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="9.56,22.50 9.56,13.50" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
