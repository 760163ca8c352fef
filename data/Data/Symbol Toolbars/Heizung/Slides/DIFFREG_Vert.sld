<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="27.19,29.25 15.94,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="15.94,29.25 27.19,6.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="27.19,6.75 15.94,6.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="15.94,6.75 27.19,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="21.56,33.00 21.56,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="21.56,6.75 21.56,3.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="21.56,18.00 12.56,18.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="12.56,22.50 12.56,13.50" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="12.56,13.50 8.81,18.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="8.81,18.00 12.56,22.50" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="8.81,18.00 8.81,27.00" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
