<svg xmlns="http://www.w3.org/2000/svg">
<polyline points="1,1 9,9">
</svg>
